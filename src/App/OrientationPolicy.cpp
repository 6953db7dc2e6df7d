/*
 * Maps between device orientations, screen orientations, rotation angles and names, without
 * keeping any state. PortraitOrientation first settles which screen orientation shows the app
 * upright; its answer is then the reference that ConvertDeviceOrientationToScreenOrientation needs
 * to translate a device turn. Rotation turns the result into the degrees that Stage applies to the
 * application item.
 */
#include "OrientationPolicy.h"

namespace Tavlo::App {

// The stage's current shape is read together with its current orientation to find the shape it has
// when unturned. Wider than tall while upright, or taller than wide while sideways, both mean a
// naturally landscape display, so the app stands upright at RotatedLeft. An Unknown stage
// orientation matches neither group and gives Default.
ScreenOrientation OrientationPolicy::PortraitOrientation(bool stageWiderThanTall, ScreenOrientation stage)
{
    const bool upright = stage == ScreenOrientation::Default || stage == ScreenOrientation::UpsideDown;
    const bool sideways = stage == ScreenOrientation::RotatedLeft || stage == ScreenOrientation::RotatedRight;
    if ((stageWiderThanTall && upright) || (!stageWiderThanTall && sideways))
        return ScreenOrientation::RotatedLeft;
    return ScreenOrientation::Default;
}

// The screen turns against the device: on a naturally portrait display, a device RotatedLeft needs
// a screen RotatedRight. When portrait is RotatedLeft, each result lies a further 90 degrees on:
// device RotatedLeft gives 270 + 90 = 360, which is Default.
ScreenOrientation OrientationPolicy::ConvertDeviceOrientationToScreenOrientation(DeviceOrientation device,
                                                                                 ScreenOrientation portrait)
{
    const bool natural = portrait != ScreenOrientation::RotatedLeft;
    switch (device) {
    case DeviceOrientation::Default:
        return natural ? ScreenOrientation::Default : ScreenOrientation::RotatedLeft;
    case DeviceOrientation::RotatedLeft:
        return natural ? ScreenOrientation::RotatedRight : ScreenOrientation::Default;
    case DeviceOrientation::UpsideDown:
        return natural ? ScreenOrientation::UpsideDown : ScreenOrientation::RotatedRight;
    case DeviceOrientation::RotatedRight:
        return natural ? ScreenOrientation::RotatedLeft : ScreenOrientation::UpsideDown;
    // Unknown, FaceUp and FaceDown say nothing about which edge is up. Stage::SetOrientation
    // ignores Unknown, so passing this result on leaves the screen as it was.
    default:
        return ScreenOrientation::Unknown;
    }
}

int OrientationPolicy::Rotation(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::RotatedLeft:
        return 90;
    case ScreenOrientation::UpsideDown:
        return 180;
    case ScreenOrientation::RotatedRight:
        return 270;
    default:
        return 0;
    }
}

QString OrientationPolicy::Name(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::Default:
        return QStringLiteral("default");
    case ScreenOrientation::RotatedLeft:
        return QStringLiteral("rotatedLeft");
    case ScreenOrientation::RotatedRight:
        return QStringLiteral("rotatedRight");
    case ScreenOrientation::UpsideDown:
        return QStringLiteral("upsideDown");
    default:
        return QStringLiteral("unknown");
    }
}

// The four turned positions borrow the screen overload's names, so both enums spell them alike.
QString OrientationPolicy::Name(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::FaceUp:
        return QStringLiteral("faceUp");
    case DeviceOrientation::FaceDown:
        return QStringLiteral("faceDown");
    case DeviceOrientation::Default:
        return Name(ScreenOrientation::Default);
    case DeviceOrientation::RotatedLeft:
        return Name(ScreenOrientation::RotatedLeft);
    case DeviceOrientation::RotatedRight:
        return Name(ScreenOrientation::RotatedRight);
    case DeviceOrientation::UpsideDown:
        return Name(ScreenOrientation::UpsideDown);
    default:
        return QStringLiteral("unknown");
    }
}

DeviceOrientation OrientationPolicy::TurnClockwise(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::Default:
        return DeviceOrientation::RotatedRight;
    case DeviceOrientation::RotatedRight:
        return DeviceOrientation::UpsideDown;
    case DeviceOrientation::UpsideDown:
        return DeviceOrientation::RotatedLeft;
    // RotatedLeft closes the circle here; Unknown and the two flat positions also start again at
    // Default.
    default:
        return DeviceOrientation::Default;
    }
}

} // namespace Tavlo::App
