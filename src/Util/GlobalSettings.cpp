/*
 * Answers size and platform questions from the registered application and a kept system
 * description, with fixed results while there is no application.
 */
#include "GlobalSettings.h"

#include <QSysInfo>

namespace Tavlo::Util {

double GlobalSettings::GetCurrentScaleFactor()
{
    if (!EnableCurrentScaleFactor || !_Application)
        return 1;
    return _Application->viewerScaleFactor();
}

double GlobalSettings::percentWidth(double percent)
{
    return _Application ? _Application->applicationWidth() * percent / 100.0 : 0;
}

double GlobalSettings::percentHeight(double percent)
{
    return _Application ? _Application->applicationHeight() * percent / 100.0 : 0;
}

QString GlobalSettings::DeviceOS()
{
    // Filled only while null, so a text from SetDeviceOS takes precedence.
    if (_DeviceOS.isNull())
        _DeviceOS = QSysInfo::prettyProductName();
    return _DeviceOS;
}

} // namespace Tavlo::Util
