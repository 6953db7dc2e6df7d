#pragma once
// TextMenuButtonControl: a menu entry with a second line ("text") and a short info ("info").
#include "MenuButtonControl.h"

namespace Tavlo::Viewer {

class TextMenuButtonControl : public Tavlo::Viewer::MenuButtonControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString text2 READ text2 NOTIFY text2Changed FINAL)
    Q_PROPERTY(QString info READ info NOTIFY infoChanged FINAL)

public:
    explicit TextMenuButtonControl(QQuickItem* parent = nullptr);

    QString text2() const { return _Text2; }
    QString info() const { return _Info; }

signals:
    void text2Changed();
    void infoChanged();

protected:
    void InitializeControl() override;

private:
    QString _Text2;
    QString _Info;
};

} // namespace Tavlo::Viewer
