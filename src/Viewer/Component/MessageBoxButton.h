#pragma once
// MessageBoxButton: the push button of the dialogs. Its skin shows `label` (part labelDisplay) and
// an optional icon (part iconDisplay) and follows the states "up", "over", "down" and "disabled".
#include "Core/SkinnableComponent.h"

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QUrl>

namespace Tavlo::Viewer {

class MessageBoxButton : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)
    Q_PROPERTY(QUrl icon READ icon WRITE setIcon NOTIFY iconChanged FINAL)
    Q_PROPERTY(bool emphasized READ emphasized WRITE setEmphasized NOTIFY emphasizedChanged FINAL)
    // The face of an emphasized button: accentColor when set, else the client's title colour.
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY accentColorChanged FINAL)
    Q_PROPERTY(QColor faceColor READ faceColor NOTIFY accentColorChanged FINAL)

public:
    explicit MessageBoxButton(QQuickItem* parent = nullptr);

    // Makes the dialog types known to QML ("import Tavlo.Dialogs"); safe to call more than once.
    static void RegisterQmlTypes();

    QString label() const { return _Label; }
    void setLabel(const QString& label);
    QUrl icon() const { return _Icon; }
    void setIcon(const QUrl& icon);
    bool emphasized() const { return _Emphasized; }
    void setEmphasized(bool on);
    bool IsDown() const { return _Down; }
    QColor accentColor() const { return _AccentColor; }
    void setAccentColor(const QColor& color);
    QColor faceColor() const;

    // What a tap does; also callable from tests.
    Q_INVOKABLE void click() { emit clicked(); }

signals:
    void clicked();
    void labelChanged();
    void iconChanged();
    void emphasizedChanged();
    void accentColorChanged();

protected:
    QString getCurrentSkinState() const override;
    QStringList optionalSkinParts() const override
    {
        return {QStringLiteral("labelDisplay"), QStringLiteral("iconDisplay")};
    }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QString _Label;
    QUrl _Icon;
    bool _Emphasized = false;
    QColor _AccentColor;
    bool _Down = false;
    bool _Over = false;
};

} // namespace Tavlo::Viewer
