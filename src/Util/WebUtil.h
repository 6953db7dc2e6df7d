#pragma once
// WebUtil: completing a web address before it is opened.
#include <QString>

namespace Tavlo::Util {

class WebUtil
{
public:
    // The address unchanged when it begins with "http://" or "https://" (any letter case) and has
    // something behind that; otherwise "http://" followed by the address ("https://" alone included).
    static QString AddHtmlToUrl(const QString& address);
};

} // namespace Tavlo::Util
