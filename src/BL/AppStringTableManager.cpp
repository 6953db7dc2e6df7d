/*
 * Requests the app's text table through Controller and builds dates, weather texts and numbers
 * from its entries. Lookups read whatever the table holds at that moment, so a text fetched before
 * the answer arrives must be fetched again afterwards.
 */
#include "AppStringTableManager.h"

#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "Util/BuiltInTexts.h"
#include "Util/DateUtil.h"
#include "Util/NumberText.h"

#include <QPointer>

namespace Tavlo::BL {

namespace {
const QString kDateFormatKey = QStringLiteral("Format_Date");
const QString kWeatherCodePrefix = QStringLiteral("WeatherCode_");
} // namespace

AppStringTableManager& AppStringTableManager::Instance()
{
    // Created on the first call and kept; ResetForTest() empties it instead of replacing it.
    if (!_Instance) _Instance = new AppStringTableManager();
    return *_Instance;
}

void AppStringTableManager::ResetForTest()
{
    // Emptied in place: skins hold the manager as their `appStrings`.
    if (!_Instance) return;
    _Instance->_Strings = {};
    _Instance->_BuiltIn = {};
}

void AppStringTableManager::AddStringTableRequest(double appId, double languageId)
{
    auto request = std::make_shared<ServiceAccess::AppStringTableRequest>();
    request->SetAppId(appId);
    // With -1 no language is set, while 0 counts as a real id.
    if (languageId > -1) request->SetLanguageId(languageId);
    QPointer<AppStringTableManager> self(this);
    // This only appends to the batch, so the caller must call InitializeRequest() before and
    // SendRequests() after. The callback can outlive the manager, hence the QPointer test.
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
    return GetString(kWeatherCodePrefix + code);
}

QLocale AppStringTableManager::ContentLocale() const
{
    // A name QLocale does not know gives its C form.
    const QString language = ReadString(Util::BuiltInTexts::LanguageKey);
    return language.isEmpty() ? QLocale::c() : QLocale(language);
}

QString AppStringTableManager::FormatNumber(double value) const
{
    QString text = Util::NumberText::Format(value);
    const QString point = ContentLocale().decimalPoint();
    // 12.5 becomes "12,5" where the separator is a comma; a point needs no change.
    if (point != u".") text.replace(u'.', point);
    return text;
}

} // namespace Tavlo::BL
