#pragma once
// IconButton: a small button that shows a built-in graphic instead of a label.
#include "MessageBoxButton.h"

#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class IconButton : public Tavlo::Viewer::MessageBoxButton
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl iconSource READ IconSource WRITE SetIconSource NOTIFY iconSourceChanged FINAL)

public:
    explicit IconButton(QQuickItem* parent = nullptr) : MessageBoxButton(parent) {}

    QUrl IconSource() const { return _IconSource; }
    // Shown at once when the skin's icon part exists, else when it arrives.
    void SetIconSource(const QUrl& source);

signals:
    void iconSourceChanged();

protected:
    QStringList requiredSkinParts() const override { return {QStringLiteral("icon")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    QUrl _IconSource;
    QPointer<QQuickItem> _Icon;
};

} // namespace Tavlo::Viewer
