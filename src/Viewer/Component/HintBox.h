#pragma once
// HintBox: a short line near the bottom of the screen that says what the app is doing (the position
// is being found, ...). It is not modal: taps and the back key still reach the screen beneath.
// Its owner opens it with a text and closes it with Close(), which releases it.
#include "Core/SkinnableComponent.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class HintBox : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(double contentScale READ contentScale CONSTANT FINAL)

public:
    explicit HintBox(const QString& text, QQuickItem* parent = nullptr);

    // Opens the hint on the pop-up layer, near the bottom of the application.
    void Open();
    void Close();
    QString text() const { return _Text; }
    double contentScale() const { return _ContentScale; }

private:
    void Place();

    QString _Text;
    double _ContentScale = 1;
    bool _Closed = false;
};

} // namespace Tavlo::Viewer
