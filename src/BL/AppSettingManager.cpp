/*
 * Keeps the app's settings as typed fields that announce their changes, and sends edited settings
 * back to the service. An answer is first stored by the base class as key and text, then
 * ApplySettings converts the texts into fields, and a final signal tells that the whole set is in.
 * Edits take another path: they collect in a map of changes without touching the fields, go out in
 * one post, and come back through a fresh settings request queued behind it. Other methods here
 * combine several fields to tell whether a feature is usable or a cached item still fresh.
 */
#include "AppSettingManager.h"

#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppSettingsPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "Util/NumberText.h"
#include "Util/StringUtil.h"
#include "Util/Trace.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>

namespace Tavlo::BL {

namespace {
// The four-letter text, not a null QString: it is what a cleared image or media item is stored as
// among the changed settings.
const QString kNullSetting = QStringLiteral("null");

// QString's == treats null and empty as equal. Comparing isNull() as well makes a step from null
// to empty count as a change.
bool same(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}
// NaN is unequal to itself, so with a plain == a field holding NaN would signal a change on every
// answer.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
// Serves the remaining field types, such as bool and the colours; for QString and double the
// overloads above win.
template <typename T> bool same(const T& a, const T& b)
{
    return a == b;
}
} // namespace

// Made on first use, and again on the first use after Reset. There is no lock around the check, so
// callers must not race for the first call.
AppSettingManager& AppSettingManager::Instance()
{
    if (!_Instance) _Instance = new AppSettingManager();
    return *_Instance;
}

// References obtained from Instance() dangle after this. Clearing the pointer is what lets the
// next Instance() build a fresh manager; without it the deleted one would be handed out.
void AppSettingManager::Reset()
{
    delete _Instance;
    _Instance = nullptr;
}

// An empty function brings the system clock back. A replacement must count milliseconds on the
// same scale as the times given to isValidCacheTime.
void AppSettingManager::SetClock(std::function<qint64()> clock)
{
    _Clock = std::move(clock);
}

qint64 AppSettingManager::CurrentTimeMs()
{
    return _Clock ? _Clock() : QDateTime::currentMSecsSinceEpoch();
}

// Read from the environment on each call; a null string when the variable is not set.
QString AppSettingManager::DeploymentBingKey()
{
    return qEnvironmentVariable("TAVLO_BING_KEY");
}

// The order matters: the base class must have taken in the answer before the fields are computed
// from it, and the completion signal comes last so its listeners find all fields updated.
void AppSettingManager::HandleResponse(const ServiceAccess::TransferDataPtr& data)
{
    SettingManager::HandleResponse(data);
    ApplySettings();
    Util::Trace::Write(
        QStringLiteral("AppSettingManager:HandleResponse: %1 settings").arg(_Settings->Count()));
    emit loadAppSettingComplete();
}

// Examples: 4294967297 wraps to 1, and -1 becomes 4294967295, which is 0xFFFFFFFF.
quint32 AppSettingManager::ToColour(const QString& text)
{
    // Cut to 32 bits the way an unsigned conversion wraps; what is no number is black.
    const double value = Util::NumberText::Parse(text);
    // Infinity and NaN must leave here, since fmod would give NaN for them and converting that to
    // an integer is undefined.
    if (!std::isfinite(value)) return 0;
    // Truncating first keeps -0.5 at zero; otherwise the step below would lift it to 4294967295.5.
    // fmod keeps the sign of its first operand, hence the correction for negative results.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return quint32(wrapped);
}

// Stores before it emits, so a handler that reads the property gets the new value. T is deduced
// from both the field and the value, so the two must have exactly the same type.
template <typename T>
void AppSettingManager::Assign(T& field, const T& value, void (AppSettingManager::*changed)())
{
    if (same(field, value)) return;
    field = value;
    emit(this->*changed)();
}

// Recomputes each field, changed or not, and leaves it to Assign to stay silent where nothing
// differs. The signals go out one by one: a handler for an early field can still see old values in
// later ones, for example the Facebook switch before its app ID. Code that needs a consistent set
// should wait for loadAppSettingComplete.
void AppSettingManager::ApplySettings()
{
    // The setting is in seconds and the field in milliseconds: the fallback 300 becomes 300000.
    // Set directly, without a change signal.
    _ContentCacheTimeMs =
        Util::NumberText::Parse(GetSetting(QStringLiteral("ContentCacheTime"), QStringLiteral("300"))) * 1000;
    Assign(_ViewBGColor, ToColour(GetSetting(QStringLiteral("ViewBGColor"), QStringLiteral("0x6B6663"))),
           &AppSettingManager::viewBGColorChanged);
    Assign(_TitleBGColor, ToColour(GetSetting(QStringLiteral("TitleBGColor"), QStringLiteral("0x728BA9"))),
           &AppSettingManager::titleBGColorChanged);
    Assign(_IconColor, ToColour(GetSetting(QStringLiteral("IconColor"), QStringLiteral("0xFFFFFF"))),
           &AppSettingManager::iconColorChanged);
    Assign(_FontColor, ToColour(GetSetting(QStringLiteral("FontColor"), QStringLiteral("0xFFFFFF"))),
           &AppSettingManager::fontColorChanged);
    Assign(_TitleFontColor,
           ToColour(GetSetting(QStringLiteral("TitleFontColor"), QStringLiteral("0xFFFFFF"))),
           &AppSettingManager::titleFontColorChanged);
    Assign(_TitleButtonBGColor,
           ToColour(GetSetting(QStringLiteral("TitleButtonBGColor"), QStringLiteral("0x3863E6"))),
           &AppSettingManager::titleButtonBGColorChanged);
    Assign(_TitleButtonFontColor,
           ToColour(GetSetting(QStringLiteral("TitleButtonFontColor"), QStringLiteral("0xFFFFFF"))),
           &AppSettingManager::titleButtonFontColorChanged);
    Assign(_FontFamily, GetSetting(QStringLiteral("FontFamily"), QStringLiteral("Arial")),
           &AppSettingManager::fontFamilyChanged);
    Assign(_HeaderFontWeight, GetSetting(QStringLiteral("HeaderFontWeight"), QStringLiteral("bold")),
           &AppSettingManager::headerFontWeightChanged);
    Assign(_ViewBGImage, GetSetting(QStringLiteral("ViewBGImage"), QString()),
           &AppSettingManager::viewBGImageChanged);
    Assign(_IsMenuImageAnimationEnabled, GetBoolean(QStringLiteral("IsMenuImageAnimationEnabled"), false),
           &AppSettingManager::isMenuImageAnimationEnabledChanged);
    Assign(_IsBackgroundMusicEnabled, GetBoolean(QStringLiteral("IsBackgroundMusicEnabled"), false),
           &AppSettingManager::isBackgroundMusicEnabledChanged);
    // The fallback -1 is the same "no item" id that SetSettingMediaItem recognises when writing.
    Assign(_BackgroundSoundId,
           Util::NumberText::Parse(GetSetting(QStringLiteral("BackgroundSoundId"), QStringLiteral("-1"))),
           &AppSettingManager::backgroundSoundIdChanged);
    Assign(_IsContactMapEnabled, GetBoolean(QStringLiteral("IsContactMapEnabled"), false),
           &AppSettingManager::isContactMapEnabledChanged);
    Assign(_IsRoutingEnabled, GetBoolean(QStringLiteral("IsRoutingEnabled"), false),
           &AppSettingManager::isRoutingEnabledChanged);
    Assign(_IsFacebookEnabled, GetBoolean(QStringLiteral("IsFacebookEnabled"), false),
           &AppSettingManager::isFacebookEnabledChanged);
    Assign(_IsTwitterEnabled, GetBoolean(QStringLiteral("IsTwitterEnabled"), false),
           &AppSettingManager::isTwitterEnabledChanged);
    Assign(_IsEmailEnabled, GetBoolean(QStringLiteral("IsEmailEnabled"), false),
           &AppSettingManager::isEmailEnabledChanged);
    Assign(_IsNewsletterEnabled, GetBoolean(QStringLiteral("IsNewsletterEnabled"), false),
           &AppSettingManager::isNewsletterEnabledChanged);
    Assign(_FacebookTitle, GetSetting(QStringLiteral("FacebookTitle"), QString()),
           &AppSettingManager::facebookTitleChanged);
    Assign(_FacebookWebsite, GetSetting(QStringLiteral("FacebookWebsite"), QString()),
           &AppSettingManager::facebookWebsiteChanged);
    Assign(_FacebookIcon, GetSetting(QStringLiteral("FacebookIcon"), QStringLiteral("")),
           &AppSettingManager::facebookIconChanged);
    Assign(_FacebookAppID, GetSetting(QStringLiteral("FacebookAppID"), QStringLiteral("")),
           &AppSettingManager::facebookAppIDChanged);
    Assign(_TwitterTitle, GetSetting(QStringLiteral("TwitterTitle"), QString()),
           &AppSettingManager::twitterTitleChanged);
    Assign(_TwitterWebsite, GetSetting(QStringLiteral("TwitterWebsite"), QString()),
           &AppSettingManager::twitterWebsiteChanged);
    Assign(_TwitterAppName, GetSetting(QStringLiteral("TwitterAppName"), QStringLiteral("")),
           &AppSettingManager::twitterAppNameChanged);
    Assign(_TwitterConsumerKey, GetSetting(QStringLiteral("TwitterConsumerKey"), QStringLiteral("")),
           &AppSettingManager::twitterConsumerKeyChanged);
    Assign(_TwitterConsumerSecret, GetSetting(QStringLiteral("TwitterConsumerSecret"), QStringLiteral("")),
           &AppSettingManager::twitterConsumerSecretChanged);
    Assign(_EmailTitle, GetSetting(QStringLiteral("EmailTitle"), QString()),
           &AppSettingManager::emailTitleChanged);
    Assign(_EmailWebsite, GetSetting(QStringLiteral("EmailWebsite"), QString()),
           &AppSettingManager::emailWebsiteChanged);
    // The newsletter keys contain "Config", unlike the fields, so a key cannot be derived from the
    // field's name.
    Assign(_NewsletterSender, GetSetting(QStringLiteral("NewsletterConfigSender"), QString()),
           &AppSettingManager::newsletterSenderChanged);
    Assign(_NewsletterServer, GetSetting(QStringLiteral("NewsletterConfigServer"), QString()),
           &AppSettingManager::newsletterServerChanged);
    // Kept as text like the other newsletter settings; whoever needs a number has to convert it.
    Assign(_NewsletterPort, GetSetting(QStringLiteral("NewsletterConfigPort"), QStringLiteral("25")),
           &AppSettingManager::newsletterPortChanged);
    Assign(_NewsletterUser, GetSetting(QStringLiteral("NewsletterConfigUser"), QString()),
           &AppSettingManager::newsletterUserChanged);
    Assign(_NewsletterPassword, GetSetting(QStringLiteral("NewsletterConfigPassword"), QString()),
           &AppSettingManager::newsletterPasswordChanged);
    // A key from the service takes precedence; the environment's key is only the fallback.
    Assign(_BingKey, GetSetting(QStringLiteral("BingKey"), DeploymentBingKey()),
           &AppSettingManager::bingKeyChanged);
}

// Only adds to the controller's current batch; the caller has to send it.
void AppSettingManager::AddAppSettingsRequest(double appId)
{
    auto request = std::make_shared<ServiceAccess::AppSettingsRequest>();
    request->SetAppId(appId);
    // The answer may come after Reset has deleted this manager. The guarded pointer is null by
    // then and the answer is dropped, where a captured this would dangle.
    QPointer<AppSettingManager> self(this);
    Controller::Instance().AddRequest(request, [self](const ServiceAccess::TransferDataPtr& answer) {
        if (self) self->HandleResponse(answer);
    });
}

// Only notes the edit: the matching field keeps its old value until an answer from the service is
// applied. Setting a key twice before posting keeps the last value.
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

// The id -1 means that no item is chosen and is written as the null text; other ids are written as
// numbers.
void AppSettingManager::SetSettingMediaItem(const QString& key, double id)
{
    SetSetting(key, id == -1 ? kNullSetting : Util::NumberText::Format(id));
}

// The read is queued after the post so that the batch saves first and then fetches the settings
// anew. The changes are cleared once handed over, without waiting for an answer, so the next post
// holds only later edits. With no edits an empty map is posted.
void AppSettingManager::AddAppSettingsPostRequest(double appId)
{
    auto request = std::make_shared<ServiceAccess::AppSettingsPostRequest>();
    request->SetAppId(appId);
    request->SetSettings(_ChangedSettings.value_or(QMap<QString, QString>()));
    Controller::Instance().AddRequest(request);
    AddAppSettingsRequest(appId);
    _ChangedSettings.reset();
}

// The complete round for a caller without a batch of its own: start one, add the post and the
// read, send. A caller that is already filling a batch uses AddAppSettingsPostRequest instead.
void AppSettingManager::SendAppSettingsPostRequest(double appId)
{
    Controller& controller = Controller::Instance();
    controller.InitializeRequest();
    AddAppSettingsPostRequest(appId);
    controller.SendRequests();
}

// The switch alone is not enough: without an app ID the feature counts as unusable.
bool AppSettingManager::isFacebookValid() const
{
    return _IsFacebookEnabled && !Util::StringUtil::IsNullOrEmpty(_FacebookAppID);
}

// All three texts are needed besides the switch; one missing makes the whole feature unusable.
bool AppSettingManager::isTwitterValid() const
{
    using Util::StringUtil;
    return _IsTwitterEnabled && !StringUtil::IsNullOrEmpty(_TwitterAppName) &&
           !StringUtil::IsNullOrEmpty(_TwitterConsumerKey) &&
           !StringUtil::IsNullOrEmpty(_TwitterConsumerSecret);
}

// Depends on the switch alone; title and website may be empty.
bool AppSettingManager::isEmailValid() const
{
    return _IsEmailEnabled;
}

// With 300000 ms, an item stamped 200000 ms ago is valid and one stamped exactly 300000 ms ago is
// not. Zero turns caching off and needs its own test, because a stamp ahead of the clock gives a
// negative age, which would pass the comparison.
bool AppSettingManager::isValidCacheTime(double time) const
{
    // A cache time that is no number fails the comparison, so it never validates either.
    return _ContentCacheTimeMs != 0 && double(CurrentTimeMs()) - time < _ContentCacheTimeMs;
}

} // namespace Tavlo::BL
