#pragma once
// Stage: the display the application item lives on. On a desktop it simulates a phone: the window
// is the device, the device can be turned (TurnDevice), and the screen orientation the app sets
// turns the application item inside the window.
#include "OrientationPolicy.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace Tavlo::App {

class Stage : public QObject
{
    Q_OBJECT

public:
    // host: the item that is the device's screen (the window's content item); app: the item turned.
    Stage(QQuickItem* host, QQuickItem* app, QObject* parent = nullptr);

    ScreenOrientation Orientation() const { return _Orientation; }
    void SetOrientation(ScreenOrientation orientation);
    DeviceOrientation GetDeviceOrientation() const { return _DeviceOrientation; }
    void SetDeviceOrientation(DeviceOrientation orientation);
    // A quarter turn clockwise, as a user turning the phone.
    void TurnDevice();
    // The application's size on this stage (width and height swap when it is turned sideways).
    QSizeF Size() const;
    bool WiderThanTall() const { return Size().width() > Size().height(); }
    QQuickItem* Host() const { return _Host; }

signals:
    void resized();
    void deviceOrientationChanged();

private:
    void Layout();

    QPointer<QQuickItem> _Host;
    QPointer<QQuickItem> _App;
    ScreenOrientation _Orientation = ScreenOrientation::Default;
    DeviceOrientation _DeviceOrientation = DeviceOrientation::Default;
};

} // namespace Tavlo::App
