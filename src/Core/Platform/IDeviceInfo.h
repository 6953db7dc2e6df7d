#pragma once
#include <QSize>
#include <QString>
#include <QStringList>

namespace Tavlo::Core::Platform {

// Facts about the device the app runs on.
class IDeviceInfo
{
public:
    virtual ~IDeviceInfo() = default;
    virtual QString OSText() const = 0;             // operating system description
    virtual QString RuntimeVersionText() const = 0; // platform code and runtime version, e.g. "DEB 6.4.2"
    virtual QStringList PreferredLanguages() const = 0;
    virtual int DensityClass() const = 0; // DPI class such as 160, 240, 320
    virtual QSize Resolution() const = 0; // screen pixels
    virtual double Dpi() const = 0;
};

} // namespace Tavlo::Core::Platform
