#pragma once
// LoadingBox: a modal pop-up with a looping loading animation, shown while a request is in flight.
// Its owner opens it with the pop-up layer and closes it with Close(); each request makes a new one.
// It takes all taps at once but shows itself (and its dimmer) only after a short delay, so an answer
// that comes fast shows no flash of it. The back key under it is passed on as backKeyPressed.
#include "Core/SkinnableComponent.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Tavlo::Viewer {

class LoadingBox : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double contentScale READ contentScale NOTIFY contentScaleChanged FINAL)
    Q_PROPERTY(int closeFadeMs READ closeFadeMs CONSTANT FINAL)

public:
    static constexpr int ShowDelayMs = 300;
    static constexpr int FadeInMs = 200;

    explicit LoadingBox(QQuickItem* parent = nullptr);

    // Opens the box modal and centred over the application.
    void Open();
    // Takes the box off the pop-up layer, which releases it.
    void Close();
    bool IsOpen() const;
    // Whether the delay has passed and the box is drawn.
    bool IsShown() const { return _Shown; }
    // A tap on the dimmer inside this area (scene coordinates, read at the tap) counts as the back
    // key: the title bar's back button beneath the box.
    void SetBackArea(std::function<QRectF()> area);
    double contentScale() const { return _ContentScale; }
    int closeFadeMs() const;

signals:
    void contentScaleChanged();
    void backKeyPressed();

protected:
    QString getCurrentSkinState() const override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("groupContent")}; }
    void onCreationComplete() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();

    double _ContentScale = 1;
    bool _Closed = false;
    bool _Shown = false;
    QTimer _ShowTimer;
};

} // namespace Tavlo::Viewer
