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

    // Placed at the bottom left of host (right: the bottom right), above everything; it says text
    // (the preview's word unless another is given).
    explicit PreviewBadge(QQuickItem* host, const QString& text = Text(), bool right = false);
    void paint(QPainter* painter) override;

private:
    void Place();

    QString _Text;
    bool _Right = false;
};

} // namespace Tavlo::App
