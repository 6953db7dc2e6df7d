/*
 * Fits the application item to its host for the current screen orientation. Host resizes and
 * orientation changes both lead to Layout(), which sizes, centres and turns the item and then
 * emits resized().
 */
#include "Stage.h"

namespace Tavlo::App {

Stage::Stage(QQuickItem* host, QQuickItem* app, QObject* parent) : QObject(parent), _Host(host), _App(app)
{
    connect(host, &QQuickItem::widthChanged, this, &Stage::Layout);
    connect(host, &QQuickItem::heightChanged, this, &Stage::Layout);
    Layout();
}

void Stage::SetOrientation(ScreenOrientation orientation)
{
    if (orientation == _Orientation || orientation == ScreenOrientation::Unknown) return;
    _Orientation = orientation;
    Layout();
}

// Only announces the turn; the layout stays unchanged until SetOrientation() is called.
void Stage::SetDeviceOrientation(DeviceOrientation orientation)
{
    if (orientation == _DeviceOrientation) return;
    _DeviceOrientation = orientation;
    emit deviceOrientationChanged();
}

void Stage::TurnDevice()
{
    SetDeviceOrientation(OrientationPolicy::TurnClockwise(_DeviceOrientation));
}

QSizeF Stage::Size() const
{
    if (!_Host) return {};
    const QSizeF host = _Host->size();
    const int rotation = OrientationPolicy::Rotation(_Orientation);
    return (rotation == 90 || rotation == 270) ? host.transposed() : host;
}

void Stage::Layout()
{
    if (!_Host || !_App) return;
    const QSizeF host = _Host->size();
    const QSizeF size = Size();
    // Size and position are set for the unturned item, so it must turn about its centre to cover
    // the host. With a 480 x 320 host at 90 degrees, the item is 320 x 480 at (80, -80).
    _App->setTransformOrigin(QQuickItem::Center);
    _App->setSize(size);
    _App->setPosition({(host.width() - size.width()) / 2, (host.height() - size.height()) / 2});
    _App->setRotation(OrientationPolicy::Rotation(_Orientation));
    emit resized();
}

} // namespace Tavlo::App
