/*
 * Holds the app's settings in one shared object and offers them to C++ and to QML. Private fields
 * are read through const getters, and the changeable ones are exposed as Qt properties whose
 * NOTIFY signals make QML bindings read again. No property has a WRITE accessor, so QML can read
 * settings but not assign them. Edits take another path: they are given as key and value,
 * collected in an optional map, and turned into a request for the service. Until settings arrive,
 * the getters return the initial values written beside the fields.
 */
#pragma once
// AppSettingManager: the app's settings from the content service as typed, observable fields with their
// defaults, the content cache time and the settings posted back to the service.
//
// Colour fields are unsigned 32-bit 0xRRGGBB values (what ColorCalculator takes); each also has a QColor
// companion for QML bindings, named with "QColor" for "Color" (viewBGColor -> viewBGQColor), opaque, the top
// byte ignored, sharing the colour's NOTIFY signal.
#include "SettingManager.h"

#include <QColor>
#include <QMap>
#include <functional>

namespace Tavlo::BL {

// A new observable setting needs four matching parts: a field with an initial value, a const
// getter, a change signal without arguments and a Q_PROPERTY that ties them together. The new
// value must be stored before its signal is emitted, because a binding calls the getter again as
// soon as it hears the signal. FINAL keeps a derived class from overriding a property.
class AppSettingManager : public Tavlo::BL::SettingManager
{
    Q_OBJECT
    Q_PROPERTY(quint32 viewBGColor READ viewBGColor NOTIFY viewBGColorChanged FINAL)
    Q_PROPERTY(QColor viewBGQColor READ viewBGQColor NOTIFY viewBGColorChanged FINAL)
    Q_PROPERTY(quint32 titleBGColor READ titleBGColor NOTIFY titleBGColorChanged FINAL)
    Q_PROPERTY(QColor titleBGQColor READ titleBGQColor NOTIFY titleBGColorChanged FINAL)
    Q_PROPERTY(quint32 iconColor READ iconColor NOTIFY iconColorChanged FINAL)
    Q_PROPERTY(QColor iconQColor READ iconQColor NOTIFY iconColorChanged FINAL)
    Q_PROPERTY(quint32 fontColor READ fontColor NOTIFY fontColorChanged FINAL)
    Q_PROPERTY(QColor fontQColor READ fontQColor NOTIFY fontColorChanged FINAL)
    // The text colour as a style sheet names it, for skins that write style sheets. Made here
    // rather than by adding the colour to a string in a compiled binding: Qt 6.4 converts it through
    // a script wrapper the garbage collector can free under it (a crash after some thousand screens).
    Q_PROPERTY(QString fontColorName READ fontColorName NOTIFY fontColorChanged FINAL)
    Q_PROPERTY(quint32 titleFontColor READ titleFontColor NOTIFY titleFontColorChanged FINAL)
    Q_PROPERTY(QColor titleFontQColor READ titleFontQColor NOTIFY titleFontColorChanged FINAL)
    Q_PROPERTY(quint32 titleButtonBGColor READ titleButtonBGColor NOTIFY titleButtonBGColorChanged FINAL)
    Q_PROPERTY(QColor titleButtonBGQColor READ titleButtonBGQColor NOTIFY titleButtonBGColorChanged FINAL)
    Q_PROPERTY(
        quint32 titleButtonFontColor READ titleButtonFontColor NOTIFY titleButtonFontColorChanged FINAL)
    Q_PROPERTY(
        QColor titleButtonFontQColor READ titleButtonFontQColor NOTIFY titleButtonFontColorChanged FINAL)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged FINAL)
    Q_PROPERTY(QString headerFontWeight READ headerFontWeight NOTIFY headerFontWeightChanged FINAL)
    Q_PROPERTY(QString viewBGImage READ viewBGImage NOTIFY viewBGImageChanged FINAL)
    Q_PROPERTY(bool isMenuImageAnimationEnabled READ isMenuImageAnimationEnabled NOTIFY
                   isMenuImageAnimationEnabledChanged FINAL)
    Q_PROPERTY(bool isBackgroundMusicEnabled READ isBackgroundMusicEnabled NOTIFY
                   isBackgroundMusicEnabledChanged FINAL)
    Q_PROPERTY(double backgroundSoundId READ backgroundSoundId NOTIFY backgroundSoundIdChanged FINAL)
    Q_PROPERTY(bool isContactMapEnabled READ isContactMapEnabled NOTIFY isContactMapEnabledChanged FINAL)
    Q_PROPERTY(bool isRoutingEnabled READ isRoutingEnabled NOTIFY isRoutingEnabledChanged FINAL)
    Q_PROPERTY(bool isFacebookEnabled READ isFacebookEnabled NOTIFY isFacebookEnabledChanged FINAL)
    Q_PROPERTY(bool isTwitterEnabled READ isTwitterEnabled NOTIFY isTwitterEnabledChanged FINAL)
    Q_PROPERTY(bool isEmailEnabled READ isEmailEnabled NOTIFY isEmailEnabledChanged FINAL)
    Q_PROPERTY(bool isNewsletterEnabled READ isNewsletterEnabled NOTIFY isNewsletterEnabledChanged FINAL)
    Q_PROPERTY(QString facebookTitle READ facebookTitle NOTIFY facebookTitleChanged FINAL)
    Q_PROPERTY(QString facebookWebsite READ facebookWebsite NOTIFY facebookWebsiteChanged FINAL)
    Q_PROPERTY(QString facebookIcon READ facebookIcon NOTIFY facebookIconChanged FINAL)
    Q_PROPERTY(QString facebookAppID READ facebookAppID NOTIFY facebookAppIDChanged FINAL)
    Q_PROPERTY(QString twitterTitle READ twitterTitle NOTIFY twitterTitleChanged FINAL)
    Q_PROPERTY(QString twitterWebsite READ twitterWebsite NOTIFY twitterWebsiteChanged FINAL)
    Q_PROPERTY(QString twitterAppName READ twitterAppName NOTIFY twitterAppNameChanged FINAL)
    Q_PROPERTY(QString twitterConsumerKey READ twitterConsumerKey NOTIFY twitterConsumerKeyChanged FINAL)
    Q_PROPERTY(
        QString twitterConsumerSecret READ twitterConsumerSecret NOTIFY twitterConsumerSecretChanged FINAL)
    Q_PROPERTY(QString emailTitle READ emailTitle NOTIFY emailTitleChanged FINAL)
    Q_PROPERTY(QString emailWebsite READ emailWebsite NOTIFY emailWebsiteChanged FINAL)
    Q_PROPERTY(QString newsletterSender READ newsletterSender NOTIFY newsletterSenderChanged FINAL)
    Q_PROPERTY(QString newsletterServer READ newsletterServer NOTIFY newsletterServerChanged FINAL)
    Q_PROPERTY(QString newsletterPort READ newsletterPort NOTIFY newsletterPortChanged FINAL)
    Q_PROPERTY(QString newsletterUser READ newsletterUser NOTIFY newsletterUserChanged FINAL)
    Q_PROPERTY(QString newsletterPassword READ newsletterPassword NOTIFY newsletterPasswordChanged FINAL)
    Q_PROPERTY(QString bingKey READ bingKey NOTIFY bingKeyChanged FINAL)
    Q_PROPERTY(double titleBarControlHeight READ titleBarControlHeight CONSTANT FINAL)

public:
    // One compile-time constant serves C++ layout code and the QML property below. The property
    // can be CONSTANT, without a signal, because this value cannot change while the app runs.
    static constexpr double TitleBarControlHeight = 60; // layout units

    // The constructor is private, so callers get the object here. Fetch it again after Reset()
    // instead of keeping a reference from before.
    static AppSettingManager& Instance();
    // Forgets the instance; the next Instance() starts without settings.
    static void Reset();

    // "Now" for the cache test, in ms since 1970; an empty function restores the system clock.
    static void SetClock(std::function<qint64()> clock);
    // Static, so the time can be read without creating the settings object. The result is an
    // integer, while isValidCacheTime() takes a double; a double holds whole milliseconds exactly
    // up to 2^53, far beyond present dates.
    static qint64 CurrentTimeMs();

    // Used when the service sends no "BingKey": the deployment's key from the environment variable
    // TAVLO_BING_KEY, empty when unset.
    static QString DeploymentBingKey();

    // When this runs as a Controller callback, an exception that leaves it becomes a transferFault
    // and ends the delivery of that answer: later records are not routed and transferComplete is
    // not emitted.
    void HandleResponse(const ServiceAccess::TransferDataPtr& data) override;

    // Adds the settings request to the controller's current batch; -1 sends no AppId.
    void AddAppSettingsRequest(double appId);
    // Leaving out the value passes a null QString, for which isEmpty() is true, the same as for an
    // empty text.
    void SetSetting(const QString& key, const QString& value = QString());
    // The optional lets a caller pass std::nullopt when there is no image, without inventing a
    // placeholder object.
    void SetSettingImageData(const QString& key, const std::optional<Util::ServiceImageData>& image);
    void SetSettingMediaItem(const QString& key, double id = -1);
    // The changed settings plus a settings request to bring them back; forgets the changes.
    void AddAppSettingsPostRequest(double appId);
    void SendAppSettingsPostRequest(double appId);
    // Returned by reference, so copy the map if it is needed after AddAppSettingsPostRequest(),
    // which forgets the changes. Test the optional before dereferencing it.
    const std::optional<QMap<QString, QString>>& ChangedSettings() const { return _ChangedSettings; }

    // This and the two checks below are invokable methods, not properties. A QML binding that
    // calls one is not evaluated again when the settings behind it change, unless the binding also
    // reads a property that has a NOTIFY signal.
    Q_INVOKABLE bool isFacebookValid() const;
    Q_INVOKABLE bool isTwitterValid() const;
    Q_INVOKABLE bool isEmailValid() const;
    // Whether a view created at `time` (ms since 1970) may still be served from the cache.
    Q_INVOKABLE bool isValidCacheTime(double time) const;
    // Plain C++ access only: this is neither a property nor invokable, so QML asks
    // isValidCacheTime() instead.
    double ContentCacheTimeMs() const { return _ContentCacheTimeMs; }

    // The getters return the stored field by value and look nothing up, so bindings can call them
    // often. The QColor forms are built from the same field on each call and cannot drift from the
    // number.
    quint32 viewBGColor() const { return _ViewBGColor; }
    QColor viewBGQColor() const { return ToQColor(_ViewBGColor); }
    quint32 titleBGColor() const { return _TitleBGColor; }
    QColor titleBGQColor() const { return ToQColor(_TitleBGColor); }
    quint32 iconColor() const { return _IconColor; }
    QColor iconQColor() const { return ToQColor(_IconColor); }
    quint32 fontColor() const { return _FontColor; }
    QColor fontQColor() const { return ToQColor(_FontColor); }
    QString fontColorName() const
    {
        // ToQColor() gives an opaque colour, so the name has the short "#rrggbb" form: 0x336699
        // becomes "#336699".
        const QColor c = fontQColor();
        return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    quint32 titleFontColor() const { return _TitleFontColor; }
    QColor titleFontQColor() const { return ToQColor(_TitleFontColor); }
    quint32 titleButtonBGColor() const { return _TitleButtonBGColor; }
    QColor titleButtonBGQColor() const { return ToQColor(_TitleButtonBGColor); }
    quint32 titleButtonFontColor() const { return _TitleButtonFontColor; }
    QColor titleButtonFontQColor() const { return ToQColor(_TitleButtonFontColor); }
    QString fontFamily() const { return _FontFamily; }
    QString headerFontWeight() const { return _HeaderFontWeight; }
    QString viewBGImage() const { return _ViewBGImage; }
    bool isMenuImageAnimationEnabled() const { return _IsMenuImageAnimationEnabled; }
    bool isBackgroundMusicEnabled() const { return _IsBackgroundMusicEnabled; }
    double backgroundSoundId() const { return _BackgroundSoundId; }
    bool isContactMapEnabled() const { return _IsContactMapEnabled; }
    bool isRoutingEnabled() const { return _IsRoutingEnabled; }
    bool isFacebookEnabled() const { return _IsFacebookEnabled; }
    bool isTwitterEnabled() const { return _IsTwitterEnabled; }
    bool isEmailEnabled() const { return _IsEmailEnabled; }
    bool isNewsletterEnabled() const { return _IsNewsletterEnabled; }
    QString facebookTitle() const { return _FacebookTitle; }
    QString facebookWebsite() const { return _FacebookWebsite; }
    QString facebookIcon() const { return _FacebookIcon; }
    QString facebookAppID() const { return _FacebookAppID; }
    QString twitterTitle() const { return _TwitterTitle; }
    QString twitterWebsite() const { return _TwitterWebsite; }
    QString twitterAppName() const { return _TwitterAppName; }
    QString twitterConsumerKey() const { return _TwitterConsumerKey; }
    QString twitterConsumerSecret() const { return _TwitterConsumerSecret; }
    QString emailTitle() const { return _EmailTitle; }
    QString emailWebsite() const { return _EmailWebsite; }
    QString newsletterSender() const { return _NewsletterSender; }
    QString newsletterServer() const { return _NewsletterServer; }
    QString newsletterPort() const { return _NewsletterPort; }
    QString newsletterUser() const { return _NewsletterUser; }
    QString newsletterPassword() const { return _NewsletterPassword; }
    QString bingKey() const { return _BingKey; }
    // The instance getter exists because Q_PROPERTY needs a READ accessor; it returns the static
    // constant.
    double titleBarControlHeight() const { return TitleBarControlHeight; }

signals:
    // Tied to no property and carries no value, so a listener reads what it needs through the
    // getters.
    void loadAppSettingComplete();
    // The change signals all have the form void(), which lets Assign() take any of them as the
    // same kind of member pointer. A signal with an argument would not fit its parameter.
    void viewBGColorChanged();
    void titleBGColorChanged();
    void iconColorChanged();
    // Drives three properties at once: fontColor, fontQColor and fontColorName. A further form of
    // the text colour should name this signal too.
    void fontColorChanged();
    void titleFontColorChanged();
    void titleButtonBGColorChanged();
    void titleButtonFontColorChanged();
    void fontFamilyChanged();
    void headerFontWeightChanged();
    void viewBGImageChanged();
    void isMenuImageAnimationEnabledChanged();
    void isBackgroundMusicEnabledChanged();
    void backgroundSoundIdChanged();
    void isContactMapEnabledChanged();
    void isRoutingEnabledChanged();
    void isFacebookEnabledChanged();
    void isTwitterEnabledChanged();
    void isEmailEnabledChanged();
    void isNewsletterEnabledChanged();
    void facebookTitleChanged();
    void facebookWebsiteChanged();
    void facebookIconChanged();
    void facebookAppIDChanged();
    void twitterTitleChanged();
    void twitterWebsiteChanged();
    void twitterAppNameChanged();
    void twitterConsumerKeyChanged();
    void twitterConsumerSecretChanged();
    void emailTitleChanged();
    void emailWebsiteChanged();
    void newsletterSenderChanged();
    void newsletterServerChanged();
    void newsletterPortChanged();
    void newsletterUserChanged();
    void newsletterPasswordChanged();
    void bingKeyChanged();

private:
    AppSettingManager() = default;
    void ApplySettings();
    // A setting the app reads, or its default from the shared settings table.
    QString Setting(const char* key) const;
    bool Flag(const char* key) const;
    static quint32 ToColour(const QString& text);
    // Takes the three low bytes apart: 0x336699 gives red 51, green 102 and blue 153, and
    // 0xFF336699 gives the same colour. Reading the value with QColor::fromRgba() instead would
    // take the zero top byte of 0x336699 as alpha and make the colour fully transparent.
    static QColor ToQColor(quint32 colour) { return QColor(qRed(colour), qGreen(colour), qBlue(colour)); }
    // T is deduced from both the field and the value, so their types must match exactly: an int
    // literal for a double field does not compile. The signal is passed as a member pointer, such
    // as &AppSettingManager::iconColorChanged.
    template <typename T> void Assign(T& field, const T& value, void (AppSettingManager::*changed)());

    // Inline static members are defined here in the class, so no source file needs a separate
    // definition and all users share one pointer.
    static inline AppSettingManager* _Instance = nullptr;
    // Calling an empty std::function throws std::bad_function_call, so it has to be tested before
    // use. Empty is the initial state and means the system clock.
    static inline std::function<qint64()> _Clock;

    // No value and an empty map are different states. The map holds one value per key and is
    // walked in key order, not in the order of the edits.
    std::optional<QMap<QString, QString>> _ChangedSettings;
    // Milliseconds as a double, the number type of QML; one day is 86400000.
    double _ContentCacheTimeMs = 0;
    // Zero is black, and ToQColor() makes it opaque, so a colour read before settings arrive is
    // solid black, not transparent.
    quint32 _ViewBGColor = 0;
    quint32 _TitleBGColor = 0;
    quint32 _IconColor = 0;
    quint32 _FontColor = 0;
    quint32 _TitleFontColor = 0;
    quint32 _TitleButtonBGColor = 0;
    quint32 _TitleButtonFontColor = 0;
    // The only text field with a non-empty initial value, so a font family can be named before
    // settings arrive.
    QString _FontFamily = QStringLiteral("Arial");
    QString _HeaderFontWeight;
    QString _ViewBGImage;
    // The feature flags start as false, so an optional feature stays off until a setting turns it
    // on.
    bool _IsMenuImageAnimationEnabled = false;
    bool _IsBackgroundMusicEnabled = false;
    // NaN is unequal to every number and to itself, so test for it with std::isnan() in C++ or
    // isNaN() in QML, not with ==.
    double _BackgroundSoundId = Util::ServiceImageData::NaN;
    bool _IsContactMapEnabled = false;
    bool _IsRoutingEnabled = false;
    bool _IsFacebookEnabled = false;
    bool _IsTwitterEnabled = false;
    bool _IsEmailEnabled = false;
    bool _IsNewsletterEnabled = false;
    QString _FacebookTitle;
    QString _FacebookWebsite;
    QString _FacebookIcon;
    QString _FacebookAppID;
    QString _TwitterTitle;
    QString _TwitterWebsite;
    QString _TwitterAppName;
    QString _TwitterConsumerKey;
    QString _TwitterConsumerSecret;
    QString _EmailTitle;
    QString _EmailWebsite;
    QString _NewsletterSender;
    QString _NewsletterServer;
    // Kept as text like its neighbours; code that needs a port number must convert it and handle
    // empty or non-numeric text.
    QString _NewsletterPort;
    QString _NewsletterUser;
    QString _NewsletterPassword;
    // Starts empty even when TAVLO_BING_KEY is set, since the initial value does not read the
    // environment.
    QString _BingKey;
};

} // namespace Tavlo::BL
