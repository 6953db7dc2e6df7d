/*
 * Adds typed accessors for the app's key, id and version over attributes of the record's XML
 * element, so no value is stored outside that element.
 */
#pragma once
#include "TransferData.h"

namespace Tavlo::ServiceAccess {

// Identifies the client's app and its version; opens every batch.
class Credentials : public TransferData
{
public:
    // The element name comes from the caller, so a subclass can pass its own.
    explicit Credentials(const QString& name) : TransferData(name) {}
    QString ClassName() const override { return QStringLiteral("Credentials"); }

    QString ApplicationKey() const { return TextAttribute("ApplicationKey"); }
    void SetApplicationKey(const QString& key) { SetTextAttribute("ApplicationKey", key); }
    double AppId() const { return NumberAttribute("AppId"); }
    void SetAppId(double id) { SetNumberAttribute("AppId", id); }
    QString Version() const { return TextAttribute("Version"); }
    void SetVersion(const QString& version) { SetTextAttribute("Version", version); }
};

} // namespace Tavlo::ServiceAccess
