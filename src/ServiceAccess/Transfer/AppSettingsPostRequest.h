#pragma once
#include "TransferData.h"

#include <QMap>

namespace Tavlo::ServiceAccess {

// Sends changed settings back to the service, one "Setting" child per key.
class AppSettingsPostRequest : public TransferData
{
public:
    AppSettingsPostRequest() : TransferData(QStringLiteral("AppSettingsPostRequest")) {}
    QString ClassName() const override { return QStringLiteral("AppSettingsPostRequest"); }

    double AppId() const { return NumberAttribute("AppId"); }
    void SetAppId(double id) { SetNumberAttribute("AppId", id); }
    void SetSettings(const QMap<QString, QString>& settings);
    QMap<QString, QString> Settings() const;
};

} // namespace Tavlo::ServiceAccess
