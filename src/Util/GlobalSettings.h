#pragma once
// GlobalSettings: the build switches. Nothing changes them while the app runs; the desktop build
// sets some of them from its command line before the application is created.
#include <QString>

namespace Tavlo::Util {

// What the switches need to know of the application, without knowing its class.
class IScalingViewerApplication
{
public:
    virtual ~IScalingViewerApplication() = default;
    virtual double viewerScaleFactor() const = 0;
    virtual double scaleFactor() const = 0;
    virtual double applicationWidth() const = 0;
    virtual double applicationHeight() const = 0;
};

class GlobalSettings
{
public:
    static inline bool DebugEnabled = false;
    static inline bool ViewerRunsInPreviewMode = false;
    static inline QString ServiceWSDL = QStringLiteral("http://127.0.0.1:8245/Service.asmx?WSDL");
    static inline QString DevelopmentImageServiceURL; // empty: use the "ImageServiceURL" setting
    static inline double ServiceRequestTimeout = 60;  // seconds
    static inline bool EnableCurrentScaleFactor = true;

    // The application registers itself here once it exists (nullptr before and after).
    static void SetApplication(IScalingViewerApplication* app) { _Application = app; }
    static IScalingViewerApplication* Application() { return _Application; }

    // viewerScaleFactor of the application when scaling is on, else 1 (also 1 without application).
    static double GetCurrentScaleFactor();
    static double percentWidth(double percent);
    static double percentHeight(double percent);

    // The operating system's description text; the platform layer sets it at start.
    static QString DeviceOS();
    static void SetDeviceOS(const QString& os) { _DeviceOS = os; }
    static bool DeviceIsIOS() { return DeviceOS().toLower().contains(u"iphone"); }
    static bool DeviceIsAndroid() { return DeviceOS().toLower().contains(u"android"); }

private:
    static inline IScalingViewerApplication* _Application = nullptr;
    static inline QString _DeviceOS;
};

} // namespace Tavlo::Util
