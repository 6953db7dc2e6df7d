#pragma once
#include <QUrl>

namespace Tavlo::Core::Platform {

// Opens an address outside the app ("tel:", "mailto:", web pages).
class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

} // namespace Tavlo::Core::Platform
