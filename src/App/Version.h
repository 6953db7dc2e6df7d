#pragma once
#include <QString>

namespace Tavlo::App {

// The app's version as the content service sees it.
class Version
{
public:
    static inline const QString VersionString = QStringLiteral("1.2.4825 - 11.09.2012");
};

} // namespace Tavlo::App
