#pragma once
// PreviewBadge: a small label in a corner of the window while the viewer runs in preview mode
// (screens are not cached, data is not submitted), so every picture of that run says so.
#include <QQuickPaintedItem>

namespace Tavlo::App {

class PreviewBadge : public QQuickPaintedItem
{
    Q_OBJECT
public:
    // The badge's word, from the string table.
    static QString Text();

    // Placed at the bottom left of host, above everything.
    explicit PreviewBadge(QQuickItem* host);
    void paint(QPainter* painter) override;

private:
    void Place();

    QString _Text;
};

} // namespace Tavlo::App
