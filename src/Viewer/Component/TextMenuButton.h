#pragma once
// TextMenuButton: a menu button with a second line of text under the label.
#include "MenuButton.h"

namespace Tavlo::Viewer {

class TextMenuButton : public Tavlo::Viewer::MenuButton
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text2 READ text2 WRITE setText2 NOTIFY text2Changed FINAL)

public:
    explicit TextMenuButton(QQuickItem* parent = nullptr) : MenuButton(parent) {}

    QString text2() const { return _Text2; }
    void setText2(const QString& text)
    {
        if (_Text2 == text) return;
        _Text2 = text;
        emit text2Changed();
    }

signals:
    void text2Changed();

private:
    QString _Text2;
};

} // namespace Tavlo::Viewer
