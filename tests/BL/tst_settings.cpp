// The settings manager: typed fields and their defaults, the cache test, image and media addresses, and the
// records it adds to the controller's batch.
#include "BL/AppSettingManager.h"
#include "BL/Controller.h"
#include "ServiceAccess/Transfer/AppSettingsPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Util/GlobalSettings.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using namespace Tavlo;
using BL::AppSettingManager;
using Util::ServiceImageData;

// Needed for the image column of the address table, so that the optional can be stored in a
// QVariant. It must be at global scope.
Q_DECLARE_METATYPE(std::optional<ServiceImageData>)

namespace {
const QString kBase = QStringLiteral("http://127.0.0.1:9/Image.ashx");
// initTestCase puts this text into the environment, and the row "bing default" expects it back
// when an answer has no BingKey.
const QString kDeploymentBingKey = QStringLiteral("deployment-key-0123");
constexpr qint64 kNow = 1348000000000; // a fixed "now" for the cache test

// "Key=Value;Key=Value" as a settings answer; "Key" alone is a key with an empty value.
ServiceAccess::TransferDataPtr SettingsAnswer(const QString& pairs)
{
    // The answer is built in memory, so the tests reach the manager's parsing without a service.
    auto answer = std::make_shared<ServiceAccess::SettingsResponse>();
    // Skipping empty parts makes "" an answer without settings, not one with an empty key. Behind
    // the first "=" everything belongs to the value, blanks included; a ";" cannot be part of a
    // value.
    for (const QString& pair : pairs.split(u';', Qt::SkipEmptyParts))
        answer->AddSetting(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return answer;
}

// Gives the shared manager an answer and returns that same instance, so references taken earlier
// see the new settings too. An empty text still counts as an answer and brings in the defaults.
AppSettingManager& Answered(const QString& pairs)
{
    AppSettingManager& manager = AppSettingManager::Instance();
    manager.HandleResponse(SettingsAnswer(pairs));
    return manager;
}

// Compares a property with its expectation, telling a null text from an empty one and NaN from NaN.
void CompareProperty(const QObject& object, const char* name, const QVariant& expected)
{
    // Reads through the Qt property system, so the declared property name is tested along with the
    // value.
    const QVariant actual = object.property(name);
    // An unknown name gives an invalid variant, whose text would be null and would pass for an
    // expected null text. A failure returns from this helper only; the calling test goes on.
    QVERIFY2(actual.isValid(), name);
    // NaN is unequal to itself, so comparing the variants directly would fail in rows such as
    // "sound letters".
    if (expected.typeId() == QMetaType::Double && std::isnan(expected.toDouble())) {
        QVERIFY2(std::isnan(actual.toDouble()), name);
    } else if (expected.typeId() == QMetaType::QString) {
        // QString treats null and empty as equal, so the second check tells them apart:
        // facebookTitle without a setting is null, facebookIcon is empty.
        QCOMPARE(actual.toString(), expected.toString());
        QCOMPARE(actual.toString().isNull(), expected.toString().isNull());
    } else {
        QCOMPARE(actual, expected);
    }
}

// Keeps the expected colour a quint32 inside the variant; a bare 0 would be stored as an int.
QVariant Colour(quint32 value)
{
    return QVariant::fromValue<quint32>(value);
}
} // namespace

// The manager and the controller are shared instances, so init resets both before each row. Most
// tests hand an answer straight to HandleResponse and then read properties or helper methods. The
// last ones let the manager add records to the controller's batch and inspect them there, without
// sending anything themselves.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init, so the variable is in place before a test here uses the
    // manager.
    void initTestCase() { qputenv("TAVLO_BING_KEY", kDeploymentBingKey.toUtf8()); }

    // Runs before each test function and each data row, so no setting, batch or change from one
    // row reaches the next.
    void init()
    {
        AppSettingManager::Reset();
        BL::Controller::ResetForTest();
        // This static value takes precedence over the ImageServiceURL setting; left over from one
        // test, it would change the addresses in later ones.
        Util::GlobalSettings::DevelopmentImageServiceURL.clear();
        AppSettingManager::SetClock([] { return kNow; });
    }

    // Also runs after a failed row, so the fixed clock and the development address do not outlast
    // the test that used them.
    void cleanup()
    {
        AppSettingManager::SetClock({});
        Util::GlobalSettings::DevelopmentImageServiceURL.clear();
    }

    // These are the values before any answer, and many are not the defaults an answer brings in.
    // The colour is 0 here but 0x6B6663 after an answer without that key, the port is null but
    // later "25", and the sound id is NaN but later -1.
    void initialValues_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("colour") << QByteArray("viewBGColor") << Colour(0);
        QTest::newRow("title colour") << QByteArray("titleBGColor") << Colour(0);
        QTest::newRow("font family") << QByteArray("fontFamily") << QVariant(QStringLiteral("Arial"));
        QTest::newRow("header weight") << QByteArray("headerFontWeight") << QVariant(QString());
        QTest::newRow("port") << QByteArray("newsletterPort") << QVariant(QString());
        // The key is null at first although the environment variable is already set; the fallback
        // shows up only once an answer has been applied.
        QTest::newRow("bing key") << QByteArray("bingKey") << QVariant(QString());
        QTest::newRow("flag") << QByteArray("isFacebookEnabled") << QVariant(false);
        QTest::newRow("sound id") << QByteArray("backgroundSoundId") << QVariant(std::nan(""));
        QTest::newRow("title bar height") << QByteArray("titleBarControlHeight") << QVariant(60.0);
    }

    void initialValues()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        const AppSettingManager& manager = AppSettingManager::Instance();
        CompareProperty(manager, property.constData(), expected);
        QVERIFY(!manager.HasSettings());
        // GetSetting looks at received settings, not at typed fields: fontFamily already reads
        // "Arial", yet the lookup returns the caller's fallback, or a null text when none is
        // given.
        QCOMPARE(manager.GetSetting(QStringLiteral("FontFamily"), QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(manager.GetSetting(QStringLiteral("FontFamily")).isNull());
    }

    // Each row is one answer; "Key" without "=" is a key with an empty value.
    void applied_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        // A default applies when the key is missing from the answer, whatever other keys are
        // there.
        QTest::newRow("colour default") << "Other=1" << QByteArray("viewBGColor") << Colour(0x6B6663);
        QTest::newRow("title colour default") << "" << QByteArray("titleBGColor") << Colour(0x728BA9);
        QTest::newRow("button colour default") << "" << QByteArray("titleButtonBGColor") << Colour(0x3863E6);
        QTest::newRow("colour hex") << "ViewBGColor=0x123456" << QByteArray("viewBGColor")
                                    << Colour(0x123456);
        // Blanks around a colour are ignored, while text values keep theirs, as the row "text
        // unchanged" shows.
        QTest::newRow("colour hex blanks") << "IconColor= 0xff " << QByteArray("iconColor") << Colour(0xFF);
        QTest::newRow("colour decimal")
            << "FontColor=16777215" << QByteArray("fontColor") << Colour(0xFFFFFF);
        // A colour that cannot be read becomes 0, not the default 0x6B6663. An empty value and
        // plain letters behave the same way.
        QTest::newRow("colour number sign")
            << "ViewBGColor=#123456" << QByteArray("viewBGColor") << Colour(0);
        QTest::newRow("colour empty") << "ViewBGColor" << QByteArray("viewBGColor") << Colour(0);
        QTest::newRow("colour letters") << "ViewBGColor=red" << QByteArray("viewBGColor") << Colour(0);
        // 0x1FF000001 needs 33 bits; dropping the top one leaves 0xFF000001.
        QTest::newRow("colour cut to 32 bits")
            << "ViewBGColor=0x1FF000001" << QByteArray("viewBGColor") << Colour(0xFF000001);
        // The number is read with its sign and then cut to 32 bits, so -1 becomes 0xFFFFFFFF.
        QTest::newRow("colour negative wraps")
            << "ViewBGColor=-1" << QByteArray("viewBGColor") << Colour(0xFFFFFFFF);
        // Only the word "true" switches a flag on, in upper or lower case. "yes", "1" and a
        // missing key all mean off.
        QTest::newRow("flag TRUE") << "IsFacebookEnabled=TRUE" << QByteArray("isFacebookEnabled")
                                   << QVariant(true);
        QTest::newRow("flag yes") << "IsFacebookEnabled=yes" << QByteArray("isFacebookEnabled")
                                  << QVariant(false);
        QTest::newRow("flag 1") << "IsRoutingEnabled=1" << QByteArray("isRoutingEnabled") << QVariant(false);
        QTest::newRow("flag missing") << "" << QByteArray("isEmailEnabled") << QVariant(false);
        QTest::newRow("text default") << "" << QByteArray("fontFamily") << QVariant(QStringLiteral("Arial"));
        // An empty value is a value: it replaces "Arial", where a missing key would bring it back.
        QTest::newRow("text empty beats default")
            << "FontFamily" << QByteArray("fontFamily") << QVariant(QStringLiteral(""));
        QTest::newRow("text unchanged") << "HeaderFontWeight= normal " << QByteArray("headerFontWeight")
                                        << QVariant(QStringLiteral(" normal "));
        QTest::newRow("text without default") << "" << QByteArray("facebookTitle") << QVariant(QString());
        QTest::newRow("text empty default")
            << "" << QByteArray("facebookIcon") << QVariant(QStringLiteral(""));
        QTest::newRow("port default") << "" << QByteArray("newsletterPort") << QVariant(QStringLiteral("25"));
        // The service key and the property have different names here, so renaming one does not
        // rename the other.
        QTest::newRow("renamed key") << "NewsletterConfigServer=mail.test" << QByteArray("newsletterServer")
                                     << QVariant(QStringLiteral("mail.test"));
        // Three cases to keep apart: a missing key gives -1, an empty value gives 0 and letters
        // give NaN.
        QTest::newRow("sound default") << "" << QByteArray("backgroundSoundId") << QVariant(-1.0);
        QTest::newRow("sound empty") << "BackgroundSoundId" << QByteArray("backgroundSoundId")
                                     << QVariant(0.0);
        QTest::newRow("sound letters")
            << "BackgroundSoundId=x" << QByteArray("backgroundSoundId") << QVariant(std::nan(""));
        QTest::newRow("bing default") << "" << QByteArray("bingKey") << QVariant(kDeploymentBingKey);
        QTest::newRow("bing from service")
            << "BingKey=abc-123" << QByteArray("bingKey") << QVariant(QStringLiteral("abc-123"));
        // The QML variant exposes the same number as a QColor: 0xFF102030 has red 0x10, green 0x20
        // and blue 0x30.
        QTest::newRow("qml colour") << "TitleBGColor=0xFF102030" << QByteArray("titleBGQColor")
                                    << QVariant(QColor(0x10, 0x20, 0x30));
    }

    void applied()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        CompareProperty(Answered(answer), property.constData(), expected);
    }

    void laterAnswerReplacesAll()
    {
        AppSettingManager& manager = AppSettingManager::Instance();
        // The spies have to be connected before the first answer, since the counts below include
        // its signals.
        QSignalSpy colourChanged(&manager, &AppSettingManager::viewBGColorChanged);
        QSignalSpy complete(&manager, &AppSettingManager::loadAppSettingComplete);

        manager.HandleResponse(SettingsAnswer("ViewBGColor=0x010203;FontFamily=Verdana"));
        QCOMPARE(manager.viewBGColor(), 0x010203u);
        manager.HandleResponse(SettingsAnswer("ViewBGColor=0x010203;FontFamily=Verdana"));
        // The first answer changed the colour from 0 to 0x010203, which is the one signal counted.
        QCOMPARE(colourChanged.count(), 1); // the same value again is no change
        // This answer names neither the colour nor the font, so both fall back to their defaults
        // instead of keeping the previous values. The colour therefore changes a second time.
        manager.HandleResponse(SettingsAnswer("IconColor=0x1"));
        QCOMPARE(manager.viewBGColor(), 0x6B6663u);
        QCOMPARE(manager.fontFamily(), QStringLiteral("Arial"));
        QCOMPARE(manager.GetSetting(QStringLiteral("FontFamily")), QString());
        QCOMPARE(colourChanged.count(), 2);
        // Completion is signalled once per answer, even for the second one, which changed nothing.
        QCOMPARE(complete.count(), 3);
    }

    // A record of the wrong kind must be refused before anything is touched: no settings, no
    // defaults and no completion signal. The colour staying at 0 shows that the defaults were not
    // applied either.
    void otherRecordKindIsRefused()
    {
        AppSettingManager& manager = AppSettingManager::Instance();
        QSignalSpy complete(&manager, &AppSettingManager::loadAppSettingComplete);
        try {
            manager.HandleResponse(std::make_shared<ServiceAccess::StringTableResponse>());
            QFAIL("no exception");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("SettingsResponse is expected!"));
        }
        QVERIFY(!manager.HasSettings());
        QCOMPARE(manager.viewBGColor(), 0u);
        QCOMPARE(complete.count(), 0);
    }

    // ContentCacheTime is in seconds and the age in milliseconds, so 300 allows ages below 300000.
    // The limit itself is already too old.
    void cacheTime_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no answer yet") << false << "" << qint64(0) << false;
        QTest::newRow("just inside") << true << "ContentCacheTime=300" << qint64(299999) << true;
        QTest::newRow("at the limit") << true << "ContentCacheTime=300" << qint64(300000) << false;
        QTest::newRow("default 300 s") << true << "" << qint64(299999) << true;
        // Fractions count: 0.5 is 500 ms, so an age of 499 ms is still valid.
        QTest::newRow("fraction of a second") << true << "ContentCacheTime=0.5" << qint64(499) << true;
        // An empty value means 0 seconds, not the default of 300. With a limit of 0 even content
        // of age 0 is out of date, because the age must be below the limit.
        QTest::newRow("empty: no caching") << true << "ContentCacheTime" << qint64(0) << false;
        QTest::newRow("zero") << true << "ContentCacheTime=0" << qint64(0) << false;
        QTest::newRow("no number") << true << "ContentCacheTime=abc" << qint64(0) << false;
    }

    void cacheTime()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(qint64, age);
        QFETCH(bool, valid);
        // "No answer yet" needs its own branch, since Answered with an empty text would bring in
        // the 300 second default and make the content valid.
        AppSettingManager& manager = answered ? Answered(answer) : AppSettingManager::Instance();
        // The method takes the time of loading, not the age. Millisecond times of this size fit a
        // double exactly, so the rows next to the limit are not blurred by rounding.
        QCOMPARE(manager.isValidCacheTime(double(kNow - age)), valid);
    }

    // A switch alone is enough for email only. Facebook also needs an app id, and Twitter needs
    // its app name, consumer key and consumer secret.
    void sharingSwitches_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("facebook");
        QTest::addColumn<bool>("twitter");
        QTest::addColumn<bool>("email");
        QTest::newRow("nothing") << "" << false << false << false;
        QTest::newRow("facebook with app id")
            << "IsFacebookEnabled=true;FacebookAppID=123" << true << false << false;
        QTest::newRow("facebook without app id") << "IsFacebookEnabled=true" << false << false << false;
        // A value made only of blanks counts as missing.
        QTest::newRow("facebook blank app id")
            << "IsFacebookEnabled=true;FacebookAppID= " << false << false << false;
        // The id without the switch is not enough either; both conditions have to hold.
        QTest::newRow("facebook off") << "FacebookAppID=123" << false << false << false;
        QTest::newRow("twitter complete") << "IsTwitterEnabled=True;TwitterAppName=a;TwitterConsumerKey=k;"
                                             "TwitterConsumerSecret=s"
                                          << false << true << false;
        QTest::newRow("twitter no secret")
            << "IsTwitterEnabled=true;TwitterAppName=a;TwitterConsumerKey=k" << false << false << false;
        QTest::newRow("email") << "IsEmailEnabled=true" << false << false << true;
    }

    void sharingSwitches()
    {
        QFETCH(QString, answer);
        QFETCH(bool, facebook);
        QFETCH(bool, twitter);
        QFETCH(bool, email);
        const AppSettingManager& manager = Answered(answer);
        QCOMPARE(manager.isFacebookValid(), facebook);
        QCOMPARE(manager.isTwitterValid(), twitter);
        QCOMPARE(manager.isEmailValid(), email);
    }

    void imageUrl_data()
    {
        QTest::addColumn<std::optional<ServiceImageData>>("image");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("unaltered");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query"); // behind the base; empty: no address at all
        // The images are wrapped in optionals here because the column type is the optional, not
        // the image itself.
        const std::optional<ServiceImageData> cropped(ServiceImageData(17, 0, 10, 200, 100));
        const std::optional<ServiceImageData> zeroWidth(ServiceImageData(17, 0, 10, 0, 100));
        QTest::newRow("no image") << std::optional<ServiceImageData>() << 480.0 << 0.0 << false << ""
                                  << "";
        // As soon as one size is given both are written, so the missing height appears as 0. The
        // crop comes before the size, and the comparison is by text, so the order of the keys
        // matters.
        QTest::newRow("crop and width")
            << cropped << 480.0 << 0.0 << false << ""
            << "?id=17&cropX=0&cropY=10&cropWidth=200&cropHeight=100&height=0&width=480";
        // The unaltered original overrides the rest: crop, width and type are all left out of the
        // address.
        QTest::newRow("unaltered") << cropped << 480.0 << 0.0 << true << "png"
                                   << "?id=17&original=true";
        // With both sizes 0, neither key is written.
        QTest::newRow("no size") << cropped << 0.0 << 0.0 << false << ""
                                 << "?id=17&cropX=0&cropY=10&cropWidth=200&cropHeight=100";
        // A crop of width 0 is dropped, and the image is still addressed by its id.
        QTest::newRow("invalid crop") << zeroWidth << 0.0 << 0.0 << false << ""
                                      << "?id=17";
        QTest::newRow("height only") << std::optional(ServiceImageData(5)) << 0.0 << 300.0 << false << ""
                                     << "?id=5&height=300&width=0";
        QTest::newRow("both sizes, type")
            << std::optional(ServiceImageData(5)) << 70.0 << 70.0 << false << "png"
            << "?id=5&height=70&width=70&type=png";
        // The type is percent-encoded, "&" as %26 and "=" as %3D, so the whole text stays one
        // value and cannot replace the id.
        QTest::newRow("type cannot add keys")
            << std::optional(ServiceImageData(5)) << 0.0 << 0.0 << false << "png&id=6"
            << "?id=5&type=png%26id%3D6";
    }

    void imageUrl()
    {
        QFETCH(std::optional<ServiceImageData>, image);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, unaltered);
        QFETCH(QString, type);
        QFETCH(QString, query);
        const AppSettingManager& manager = Answered("ImageServiceURL=" + kBase);
        // An empty query means that the whole address must be empty, so the base is not put in
        // front of it.
        QCOMPARE(manager.GetImageURL(image, width, height, unaltered, type),
                 query.isEmpty() ? query : kBase + query);
    }

    // The steps build on each other: first no base, then a base from the settings, then the
    // development address on top.
    void imageServiceBase()
    {
        const std::optional<ServiceImageData> image(ServiceImageData(3));
        const AppSettingManager& manager = AppSettingManager::Instance();
        // Without a base there is no address: a bare "?id=3" would resolve against anything.
        QCOMPARE(manager.GetImageURL(image), QString());
        QCOMPARE(manager.GetMediaItemURL(3), QString());

        Answered("ImageServiceURL=" + kBase);
        // A media item is addressed by its id and requested as the original, with no crop or size.
        QCOMPARE(manager.GetMediaItemURL(42), kBase + "?id=42&original=true");

        // The override works at once, without a new answer, and wins although ImageServiceURL is
        // still set from the step before.
        Util::GlobalSettings::DevelopmentImageServiceURL = QStringLiteral("http://127.0.0.1:8/dev");
        QCOMPARE(manager.ImageServiceURL(), QStringLiteral("http://127.0.0.1:8/dev"));
        QCOMPARE(manager.GetImageURL(image), QStringLiteral("http://127.0.0.1:8/dev?id=3"));
    }

    void settingsRequest_data()
    {
        QTest::addColumn<double>("appId");
        QTest::addColumn<QString>("xml");
        QTest::newRow("app 245") << 245.0 << "<AppSettingsRequest AppId=\"245\" RequestId=\"1\"/>";
        // An app id of -1 stands for none, and the attribute is then left out instead of being
        // written as -1.
        QTest::newRow("no app id") << -1.0 << "<AppSettingsRequest RequestId=\"1\"/>";
    }

    void settingsRequest()
    {
        QFETCH(double, appId);
        QFETCH(QString, xml);
        // The batch is started before the manager adds to it. Together with the controller reset
        // in init, this is what lets both rows expect RequestId 1.
        BL::Controller::Instance().InitializeRequest();
        AppSettingManager::Instance().AddAppSettingsRequest(appId);
        const auto& batch = BL::Controller::Instance().RequestList();
        QCOMPARE(batch.Count(), 1);
        // The batch hands out base pointers, so the cast checks the kind of record apart from the
        // XML it writes.
        QVERIFY(std::dynamic_pointer_cast<ServiceAccess::AppSettingsRequest>(batch.At(0)));
        QCOMPARE(batch.At(0)->ToXML().ToString(), xml);
    }

    // Follows changed settings from the setters into a batch. The changes wait in the manager
    // until AddAppSettingsPostRequest moves them into a record, and no answer has to arrive first.
    void postRequest()
    {
        AppSettingManager& manager = AppSettingManager::Instance();
        manager.SetSetting(QStringLiteral("FontFamily"), QStringLiteral("Verdana"));
        manager.SetSettingImageData(QStringLiteral("ViewBGImage"), ServiceImageData(17, 0, 10, 200, 100));
        // An image that is not set is sent as the text "null", so the key is still part of the
        // record. A media item without an id, as for OtherSoundId below, is sent the same way.
        manager.SetSettingImageData(QStringLiteral("FacebookIcon"), std::nullopt);
        manager.SetSettingMediaItem(QStringLiteral("BackgroundSoundId"), 5);
        manager.SetSettingMediaItem(QStringLiteral("OtherSoundId"));
        manager.SetSetting(QStringLiteral("FontFamily"), QStringLiteral("Tahoma")); // the last change counts

        // Starting the batch after the changes shows that they are held by the manager and survive
        // the call.
        BL::Controller::Instance().InitializeRequest();
        manager.AddAppSettingsPostRequest(245);
        // The changes count as handed over as soon as the record is in the batch, not when the
        // service replies.
        QVERIFY(!manager.ChangedSettings());

        const auto& batch = BL::Controller::Instance().RequestList();
        // One call adds two records: the post with the changes, then a request that reads the
        // settings again. The post has to come first for the answer to contain the new values.
        QCOMPARE(batch.Count(), 2);
        auto post = std::dynamic_pointer_cast<ServiceAccess::AppSettingsPostRequest>(batch.At(0));
        QVERIFY(post);
        // FontFamily was set twice but appears once, with the later value. The map compares by
        // key, so the order of the setter calls does not matter.
        const QMap<QString, QString> expected{{"FontFamily", "Tahoma"},
                                              {"ViewBGImage", "17,0,10,200,100"},
                                              {"FacebookIcon", "null"},
                                              {"BackgroundSoundId", "5"},
                                              {"OtherSoundId", "null"}};
        QCOMPARE(post->Settings(), expected);
        QCOMPARE(post->ToXML().Attribute("AppId"), QStringLiteral("245"));
        // The settings come back with the answer to the request that follows.
        QCOMPARE(batch.At(1)->ToXML().ToString(),
                 QStringLiteral("<AppSettingsRequest AppId=\"245\" RequestId=\"2\"/>"));
    }
};

// Creates a core application without a user interface; QColor, the one GUI type used here, is a
// plain value and works without one.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
