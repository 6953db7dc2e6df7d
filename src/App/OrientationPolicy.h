#pragma once
// The screen orientation rules: which orientation shows the app upright, and which screen
// orientation follows a device orientation.
#include <QString>

namespace Tavlo::App {

enum class ScreenOrientation { Unknown, Default, RotatedLeft, RotatedRight, UpsideDown };
enum class DeviceOrientation { Unknown, Default, RotatedLeft, RotatedRight, UpsideDown, FaceUp, FaceDown };

class OrientationPolicy
{
public:
    // The natural orientation, or the one rotated left when the stage's shape says the natural
    // orientation is a landscape one.
    static ScreenOrientation PortraitOrientation(bool stageWiderThanTall, ScreenOrientation stageOrientation);
    static ScreenOrientation ConvertDeviceOrientationToScreenOrientation(DeviceOrientation device,
                                                                         ScreenOrientation portrait);
    // Degrees the content turns on the display for a screen orientation.
    static int Rotation(ScreenOrientation orientation);
    static QString Name(ScreenOrientation orientation);
    static QString Name(DeviceOrientation orientation);
    // The next device orientation when the device is turned a quarter clockwise.
    static DeviceOrientation TurnClockwise(DeviceOrientation orientation);
};

} // namespace Tavlo::App
