#pragma once
// Opening an address outside the app: the dialler, the mail program, the browser, a store, a map.
// Every address that leaves the app goes through IUrlOpener::Open, which holds the one allow-list:
// only schemes a phone hands to another app pass; anything else (javascript:, file:, intent:,
// data:, a custom scheme, ...) is refused and written to the trace.
//
//   auto& opener = Core::Platform::Services::Instance().UrlOpener();
//   opener.Open(Core::Platform::IUrlOpener::Tel(phoneNumber));     // "tel:+43-512-27-27"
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
    // "tel:" with the number as a dialler reads it: "+49 (0)30 1234-567" dials "tel:+49-30-1234-567"
    // (digits, "*", "#" and a leading "+", separators written as "-").
    static QUrl Tel(const QString& number);
    // "mailto:" with the address as its whole path; "?", "&" and an "@" of the local part stay part
    // of the address ("Mike&family@example.org" is "mailto:Mike%26family@example.org").
    static QUrl Mailto(const QString& address);

protected:
    // Only reached for allowed addresses.
    virtual bool OpenAllowed(const QUrl& url) = 0;
    // A refused address (already traced).
    virtual void Refused(const QUrl& url) { Q_UNUSED(url) }
};

} // namespace Tavlo::Core::Platform
