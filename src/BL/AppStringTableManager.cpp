/*
 * Creates the shared string table manager on first use, queues table requests with Controller so
 * that their answers reach HandleResponse(), and builds date and weather texts from table keys.
 */
#include "AppStringTableManager.h"

#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "Util/DateUtil.h"

#include <QPointer>

namespace Tavlo::BL {

namespace {
const QString kDateFormatKey = QStringLiteral("Format_Date");
const QString kWeatherCodePrefix = QStringLiteral("WeatherCode_");
} // namespace

AppStringTableManager& AppStringTableManager::Instance()
{
    if (!_Instance) _Instance = new AppStringTableManager();
    return *_Instance;
}

void AppStringTableManager::ResetForTest()
{
    delete _Instance;
    _Instance = nullptr;
}

void AppStringTableManager::AddStringTableRequest(double appId, double languageId)
{
    auto request = std::make_shared<ServiceAccess::AppStringTableRequest>();
    request->SetAppId(appId);
    if (languageId > -1) request->SetLanguageId(languageId);
    // The callback stays with the controller's batch and may outlive this manager, for instance
    // after ResetForTest(). QPointer turns null on deletion, so a late answer is dropped.
    QPointer<AppStringTableManager> self(this);
    Controller::Instance().AddRequest(request, [self](const ServiceAccess::TransferDataPtr& answer) {
        if (self) self->HandleResponse(answer);
    });
}

QString AppStringTableManager::GetDateString(const QDateTime& date) const
{
    return Util::DateUtil::GetDateString(date, GetString(kDateFormatKey));
}

QString AppStringTableManager::GetWeatherString(const QString& code) const
{
    // Code "5" looks up "WeatherCode_5".
    return GetString(kWeatherCodePrefix + code);
}

} // namespace Tavlo::BL
