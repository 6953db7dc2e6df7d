#pragma once
// The deployment setting TAVLO_CA_FILE names a PEM file of certificates the app trusts besides the
// system's (a company or test CA). They are added to the default TLS configuration, which every
// request of the app uses; nothing is trusted in any other way, and no TLS error is ever ignored.
#include <QString>

namespace Tavlo::ServiceAccess {

// True when the setting is unset or its certificates were added; false and *error when the file
// cannot be read or holds no certificate. Call before the first request.
bool TrustExtraCa(QString* error);

} // namespace Tavlo::ServiceAccess
