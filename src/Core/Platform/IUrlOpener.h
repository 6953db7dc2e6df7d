#pragma once
// Opening an address outside the app: the dialler, the mail program, the browser, a store, a map.
// Every address that leaves the app goes through IUrlOpener::Open, which holds the one allow-list:
// only schemes a phone hands to another app pass; anything else (javascript:, file:, intent:,
// data:, a custom scheme, ...) is refused and written to the trace.
//
//   auto& opener = Core::Platform::Services::Instance().UrlOpener();
//   opener.Open(Core::Platform::IUrlOpener::Tel(phoneNumber));     // "tel:" + the number as written
//   opener.Open(Core::Platform::IUrlOpener::Mailto(address));      // "mailto:" + the address
//   opener.Open(QUrl(webAddress));                                 // http, https, ...
//
// Build addresses with Tel/Mailto (or QUrl's setters), never by gluing text: a "#" in a number or
// a "?cc=...&body=..." in an address then stays part of the number or address.
#include <QStringList>
#include <QUrl>

namespace Tavlo::Core::Platform {

class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;

    // Hands url to the platform when IsAllowedOutside(url); otherwise refuses it. True when handed on.
    bool Open(const QUrl& url);

    // The schemes that may leave the app, in lower case.
    static const QStringList& AllowedSchemes();
    // The scheme is on the allow-list (scheme letters in any case); http and https need a host.
    static bool IsAllowedOutside(const QUrl& url);
    // An http or https address with a host: a page the in-app web view may load.
    static bool IsWebPage(const QUrl& url);
    // "tel:" with the number as its whole path, exactly as written (blanks and "#" included).
    static QUrl Tel(const QString& number);
    // "mailto:" with the address as its whole path; "?" and "&" in it stay part of the address.
    static QUrl Mailto(const QString& address);

protected:
    // Only reached for allowed addresses.
    virtual bool OpenAllowed(const QUrl& url) = 0;
    // A refused address (already traced).
    virtual void Refused(const QUrl& url) { Q_UNUSED(url) }
};

} // namespace Tavlo::Core::Platform
