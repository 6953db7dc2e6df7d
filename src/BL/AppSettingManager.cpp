/*
 * Turns the service's application settings into typed fields and sends changed ones back. An
 * answer goes through HandleResponse into the stored settings, ApplySettings reads them by key,
 * and Assign raises a field's change signal only when its value differs. Edits take the other way:
 * the SetSetting methods collect them as text, and a post request sends them together with a new
 * settings request, whose answer refreshes the fields. An edit therefore does not show in the
 * fields until that answer has been applied.
 */
#include "AppSettingManager.h"

#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppSettingsPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "Util/NumberText.h"
#include "Util/StringUtil.h"
#include "Util/Trace.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>

namespace Tavlo::BL {

namespace {
// The four-letter text that is posted for a setting without a value; it is not a null QString.
const QString kNullSetting = QStringLiteral("null");

// Qt treats a null and an empty string as equal, so isNull is compared too; otherwise a change
// from one to the other would be neither stored nor signalled.
bool same(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}
// NaN never equals itself. Without the second test a numeric setting that stays NaN would raise
// its change signal on every answer.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
// Takes the remaining types, here bool and quint32; for QString and double the overloads above win
// as exact non-template matches.
template <typename T> bool same(const T& a, const T& b)
{
    return a == b;
}
} // namespace

// Created on first use and kept until Reset.
AppSettingManager& AppSettingManager::Instance()
{
    if (!_Instance) _Instance = new AppSettingManager();
    return *_Instance;
}

// References taken from Instance() dangle after this; the next Instance() call builds a new object
// with no collected edits.
void AppSettingManager::Reset()
{
    delete _Instance;
    _Instance = nullptr;
}

// An empty function brings back the system clock. The clock must return milliseconds since the
// epoch, as the system clock does here.
void AppSettingManager::SetClock(std::function<qint64()> clock)
{
    _Clock = std::move(clock);
}

qint64 AppSettingManager::CurrentTimeMs()
{
    return _Clock ? _Clock() : QDateTime::currentMSecsSinceEpoch();
}

QString AppSettingManager::DeploymentBingKey()
{
    return qEnvironmentVariable("TAVLO_BING_KEY");
}

// The order matters: the base class takes in the answer first, the fields are then set from it,
// and loadAppSettingComplete comes last, so its listeners find every field up to date.
void AppSettingManager::HandleResponse(const ServiceAccess::TransferDataPtr& data)
{
    SettingManager::HandleResponse(data);
    ApplySettings();
    Util::Trace::Write(
        QStringLiteral("AppSettingManager:HandleResponse: %1 settings").arg(_Settings->Count()));
    emit loadAppSettingComplete();
}

quint32 AppSettingManager::ToColour(const QString& text)
{
    // Cut to 32 bits the way an unsigned conversion wraps; what is no number is black.
    const double value = Util::NumberText::Parse(text);
    if (!std::isfinite(value)) return 0;
    // The fraction is dropped first, then whole multiples of 2^32: 4294967297 gives 1. fmod keeps
    // the sign, so -1 stays -1 and the next line lifts it to 4294967295, which is 0xFFFFFFFF.
    // Converting a negative double straight to quint32 would be undefined.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return quint32(wrapped);
}

// The field is written before the signal, so a directly connected handler reads the new value.
// Fields further down in ApplySettings still hold their old values at that moment; code that needs
// several settings together should wait for loadAppSettingComplete.
template <typename T>
void AppSettingManager::Assign(T& field, const T& value, void (AppSettingManager::*changed)())
{
    if (same(field, value)) return;
    field = value;
    emit(this->*changed)();
}

// Falls back to the default in the vocabulary. The assertion stops debug builds when a key has no
// row there.
QString AppSettingManager::Setting(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    Q_ASSERT_X(ServiceAccess::Vocabulary::FindSetting(name), key, "a setting the app reads needs a row");
    return GetSetting(name, ServiceAccess::Vocabulary::SettingDefault(name));
}

// The default counts as true only when its text is exactly "true".
bool AppSettingManager::Flag(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    Q_ASSERT_X(ServiceAccess::Vocabulary::FindSetting(name), key, "a setting the app reads needs a row");
    return GetBoolean(name, ServiceAccess::Vocabulary::SettingDefault(name) == u"true");
}

void AppSettingManager::ApplySettings()
{
    // Scaled by 1000 to match the millisecond clock: 60 becomes 60000. Text that is no number
    // stays NaN, and no change signal is raised for this field.
    _ContentCacheTimeMs = Util::NumberText::Parse(Setting("ContentCacheTime")) * 1000;
    Assign(_ViewBGColor, ToColour(Setting("ViewBGColor")), &AppSettingManager::viewBGColorChanged);
    Assign(_TitleBGColor, ToColour(Setting("TitleBGColor")), &AppSettingManager::titleBGColorChanged);
    Assign(_IconColor, ToColour(Setting("IconColor")), &AppSettingManager::iconColorChanged);
    Assign(_FontColor, ToColour(Setting("FontColor")), &AppSettingManager::fontColorChanged);
    Assign(_TitleFontColor, ToColour(Setting("TitleFontColor")), &AppSettingManager::titleFontColorChanged);
    Assign(_TitleButtonBGColor, ToColour(Setting("TitleButtonBGColor")),
           &AppSettingManager::titleButtonBGColorChanged);
    Assign(_TitleButtonFontColor, ToColour(Setting("TitleButtonFontColor")),
           &AppSettingManager::titleButtonFontColorChanged);
    Assign(_FontFamily, Setting("FontFamily"), &AppSettingManager::fontFamilyChanged);
    Assign(_HeaderFontWeight, Setting("HeaderFontWeight"), &AppSettingManager::headerFontWeightChanged);
    Assign(_ViewBGImage, Setting("ViewBGImage"), &AppSettingManager::viewBGImageChanged);
    Assign(_IsMenuImageAnimationEnabled, Flag("IsMenuImageAnimationEnabled"),
           &AppSettingManager::isMenuImageAnimationEnabledChanged);
    Assign(_IsBackgroundMusicEnabled, Flag("IsBackgroundMusicEnabled"),
           &AppSettingManager::isBackgroundMusicEnabledChanged);
    Assign(_BackgroundSoundId, Util::NumberText::Parse(Setting("BackgroundSoundId")),
           &AppSettingManager::backgroundSoundIdChanged);
    Assign(_IsContactMapEnabled, Flag("IsContactMapEnabled"), &AppSettingManager::isContactMapEnabledChanged);
    Assign(_IsRoutingEnabled, Flag("IsRoutingEnabled"), &AppSettingManager::isRoutingEnabledChanged);
    Assign(_IsFacebookEnabled, Flag("IsFacebookEnabled"), &AppSettingManager::isFacebookEnabledChanged);
    Assign(_IsTwitterEnabled, Flag("IsTwitterEnabled"), &AppSettingManager::isTwitterEnabledChanged);
    Assign(_IsEmailEnabled, Flag("IsEmailEnabled"), &AppSettingManager::isEmailEnabledChanged);
    Assign(_IsNewsletterEnabled, Flag("IsNewsletterEnabled"), &AppSettingManager::isNewsletterEnabledChanged);
    Assign(_FacebookTitle, Setting("FacebookTitle"), &AppSettingManager::facebookTitleChanged);
    Assign(_FacebookWebsite, Setting("FacebookWebsite"), &AppSettingManager::facebookWebsiteChanged);
    // Read with GetSetting directly, so this key needs no vocabulary row; the same holds for the
    // app id, the Twitter app name, key and secret, and the Bing key.
    Assign(_FacebookIcon, GetSetting(QStringLiteral("FacebookIcon"), QStringLiteral("")),
           &AppSettingManager::facebookIconChanged);
    Assign(_FacebookAppID, GetSetting(QStringLiteral("FacebookAppID"), QStringLiteral("")),
           &AppSettingManager::facebookAppIDChanged);
    Assign(_TwitterTitle, Setting("TwitterTitle"), &AppSettingManager::twitterTitleChanged);
    Assign(_TwitterWebsite, Setting("TwitterWebsite"), &AppSettingManager::twitterWebsiteChanged);
    Assign(_TwitterAppName, GetSetting(QStringLiteral("TwitterAppName"), QStringLiteral("")),
           &AppSettingManager::twitterAppNameChanged);
    Assign(_TwitterConsumerKey, GetSetting(QStringLiteral("TwitterConsumerKey"), QStringLiteral("")),
           &AppSettingManager::twitterConsumerKeyChanged);
    Assign(_TwitterConsumerSecret, GetSetting(QStringLiteral("TwitterConsumerSecret"), QStringLiteral("")),
           &AppSettingManager::twitterConsumerSecretChanged);
    Assign(_EmailTitle, Setting("EmailTitle"), &AppSettingManager::emailTitleChanged);
    Assign(_EmailWebsite, Setting("EmailWebsite"), &AppSettingManager::emailWebsiteChanged);
    Assign(_NewsletterSender, Setting("NewsletterConfigSender"), &AppSettingManager::newsletterSenderChanged);
    Assign(_NewsletterServer, Setting("NewsletterConfigServer"), &AppSettingManager::newsletterServerChanged);
    Assign(_NewsletterPort, Setting("NewsletterConfigPort"), &AppSettingManager::newsletterPortChanged);
    Assign(_NewsletterUser, Setting("NewsletterConfigUser"), &AppSettingManager::newsletterUserChanged);
    Assign(_NewsletterPassword, Setting("NewsletterConfigPassword"),
           &AppSettingManager::newsletterPasswordChanged);
    // A key among the settings wins over the one from the environment, which is only the fallback.
    Assign(_BingKey, GetSetting(QStringLiteral("BingKey"), DeploymentBingKey()),
           &AppSettingManager::bingKeyChanged);
}

// Only adds the request to the controller's batch; SendRequests has to follow. The guarded pointer
// drops an answer that arrives after Reset has deleted this object.
void AppSettingManager::AddAppSettingsRequest(double appId)
{
    auto request = std::make_shared<ServiceAccess::AppSettingsRequest>();
    request->SetAppId(appId);
    QPointer<AppSettingManager> self(this);
    Controller::Instance().AddRequest(request, [self](const ServiceAccess::TransferDataPtr& answer) {
        if (self) self->HandleResponse(answer);
    });
}

// Setting the same key again before the post replaces the earlier value.
void AppSettingManager::SetSetting(const QString& key, const QString& value)
{
    if (!_ChangedSettings) _ChangedSettings.emplace();
    _ChangedSettings->insert(key, value);
}

void AppSettingManager::SetSettingImageData(const QString& key,
                                            const std::optional<Util::ServiceImageData>& image)
{
    SetSetting(key, image ? image->Serialize() : kNullSetting);
}

// An id of -1 stands for no media item and is posted as "null".
void AppSettingManager::SetSettingMediaItem(const QString& key, double id)
{
    SetSetting(key, id == -1 ? kNullSetting : Util::NumberText::Format(id));
}

// The post is added before the request that reads the settings back, and has no answer handler of
// its own. Without collected edits an empty map is posted. The edits are forgotten once queued, so
// a failed transfer does not leave them here for another try.
void AppSettingManager::AddAppSettingsPostRequest(double appId)
{
    auto request = std::make_shared<ServiceAccess::AppSettingsPostRequest>();
    request->SetAppId(appId);
    request->SetSettings(_ChangedSettings.value_or(QMap<QString, QString>()));
    Controller::Instance().AddRequest(request);
    AddAppSettingsRequest(appId);
    _ChangedSettings.reset();
}

void AppSettingManager::SendAppSettingsPostRequest(double appId)
{
    Controller& controller = Controller::Instance();
    controller.InitializeRequest();
    AddAppSettingsPostRequest(appId);
    controller.SendRequests();
}

bool AppSettingManager::isFacebookValid() const
{
    return _IsFacebookEnabled && !Util::StringUtil::IsNullOrEmpty(_FacebookAppID);
}

bool AppSettingManager::isTwitterValid() const
{
    using Util::StringUtil;
    return _IsTwitterEnabled && !StringUtil::IsNullOrEmpty(_TwitterAppName) &&
           !StringUtil::IsNullOrEmpty(_TwitterConsumerKey) &&
           !StringUtil::IsNullOrEmpty(_TwitterConsumerSecret);
}

// Unlike Facebook and Twitter, email needs no further setting than its switch.
bool AppSettingManager::isEmailValid() const
{
    return _IsEmailEnabled;
}

// Takes the time of caching in milliseconds. With a cache time of 60000, content 59999 ms old is
// valid and content 60000 ms old is not. Zero turns caching off; without that test a time ahead of
// the clock would give a negative age and still pass.
bool AppSettingManager::isValidCacheTime(double time) const
{
    // A cache time that is no number fails the comparison, so it never validates either.
    return _ContentCacheTimeMs != 0 && double(CurrentTimeMs()) - time < _ContentCacheTimeMs;
}

} // namespace Tavlo::BL
