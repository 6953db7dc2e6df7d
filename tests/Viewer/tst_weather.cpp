// The weather control: reading with children missing, paging to both ends with buttons and swipes,
// the night rule on the platform clock, icon choice and string-table keys, and the built-in icons.
#include "ViewerTestSupport.h"

#include "BL/AppStringTableManager.h"
#include "BL/Interface/ILanguage.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Viewer/Component/IconButton.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Controls/Weather/WeatherControl.h"
#include "Viewer/Controls/Weather/WeatherIcons.h"

#include <QDateTime>
#include <QImageReader>
#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
namespace Platform = Tavlo::Core::Platform;

namespace {
// A German table with just two lower-case codes. A code with no exact match comes back as its key
// in brackets, so "Sunny" reads as "[WeatherCode_Sunny]" while "sunny" reads as "Sonnig".
struct WeatherTable : Tavlo::BL::ILanguage
{
    Tavlo::Util::StringObject GetStringTables() const override
    {
        Tavlo::Util::StringObject table;
        table.Set(QStringLiteral("WeatherCode_sunny"), QStringLiteral("Sonnig"));
        table.Set(QStringLiteral("WeatherCode_rain"), QStringLiteral("Regen"));
        return table;
    }
};

// One forecast day as XML. The code fills both Condition and Icon, so a single argument drives the
// text and the picture: Day("rain", "Di") gives the text "Regen" and the icon RAIN. Nothing is
// escaped and both arguments are read as Latin-1, so pass plain ASCII without markup characters.
QString Day(const char* code, const char* name = "Mo")
{
    return QStringLiteral("<Forecast><DayOfWeek>%1</DayOfWeek><Date>1.1.</Date><TempLow>-2</TempLow>"
                          "<TempHigh>3</TempHigh><Condition>%2</Condition><Icon>%2</Icon></Forecast>")
        .arg(QLatin1String(name), QLatin1String(code));
}

// Milliseconds since the epoch for a time of day in the machine's own zone, because a QDateTime
// built without a zone is local. At(22, 0) is therefore a different number in another zone, but
// still 22:00 when read back as local time.
qint64 At(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 24), QTime(hour, minute)).toMSecsSinceEpoch();
}
} // namespace

class WeatherTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after qml and so destroyed before it. The one window serves all tests, and
    // cleanup() empties it between them.
    std::unique_ptr<QQuickWindow> window;
    // The same object is handed to Services, so setting clock->now here changes the time the
    // control sees.
    std::shared_ptr<Platform::FakeClock> clock = std::make_shared<Platform::FakeClock>();

    // Parsed, then shown with the real skin: the display step runs once both are done.
    WeatherControl* Show(const QString& xml)
    {
        auto* control = new WeatherControl;
        control->InitializeContentControl(XmlElement::Parse(xml), nullptr);
        return ShowIn(window->contentItem(), control);
    }
    // Looks a part up in the control's skin, so call it after Show(). The result is null when the
    // part is not an IconButton.
    static IconButton* Button(WeatherControl* c, const char* name)
    {
        return qobject_cast<IconButton*>(c->skinPart(QLatin1String(name)));
    }

private slots:
    void initTestCase()
    {
        // The clock and the string table are installed once, before the first control is built,
        // because the tests expect both to take part in what a control shows.
        Platform::Services::Instance().SetClock(clock);
        Tavlo::BL::AppStringTableManager::Instance().InitialStringTable(WeatherTable());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
    }
    // Runs before each data row too, so a night hour set by one row of nightRule does not reach
    // the next test. Noon lies in the day, which keeps the plain icon names valid elsewhere.
    void init() { clock->now = At(12, 0); }
    // Also runs after a failed test. childItems() returns its own list, so items may leave their
    // parent while they are being deleted.
    void cleanup() { qDeleteAll(window->contentItem()->childItems()); }

    void readsWithChildrenMissing()
    {
        WeatherControl* c = Show(QStringLiteral("<Weather><City/><Current><Temp>5 °C</Temp><Condition>Sunny"
                                                "</Condition></Current></Weather>"));
        QVERIFY(c);
        QCOMPARE(c->City(), QString());
        QVERIFY(c->Current());
        QCOMPARE(c->Current()->Temp(), QStringLiteral("5 °C"));
        // A missing child inside Current reads as an empty string, whereas a missing Current or
        // Forecast gives a null pointer.
        QCOMPARE(c->Current()->Humidity(), QString());
        // The key keeps the letter case; the icon is found regardless of it.
        QCOMPARE(c->Current()->Condition(), QStringLiteral("[WeatherCode_Sunny]"));
        QCOMPARE(c->CurrentIconName(), QStringLiteral("DUNNO")); // no Icon child
        QVERIFY(!c->Forecast());
        QVERIFY(!Button(c, "iconLeft")->isEnabled());
        QVERIFY(!Button(c, "iconRight")->isEnabled());

        // A day the service could not name (an empty Condition) shows no condition text.
        WeatherControl* unnamed =
            Show(QStringLiteral("<Weather><Current><Temp>5 °C</Temp><Condition/></Current></Weather>"));
        QVERIFY(unnamed && unnamed->Current());
        QCOMPARE(unnamed->Current()->Condition(), QString());

        WeatherControl* empty = Show(QStringLiteral("<Weather/>"));
        QVERIFY(empty && !empty->Current() && !empty->Forecast());
        // No Current at all gives an empty icon name; DUNNO is for a Current whose icon is missing
        // or unknown.
        QCOMPARE(empty->CurrentIconName(), QString());
    }

    // Weather the service could not fill: the place, a word and a retry that asks for the screen
    // again, which is never cached meanwhile.
    void unfilledShowsThePlaceAndRetry_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("unavailable");
        // Without a City element the name attribute supplies the place. Coordinates alone do not
        // count as weather.
        QTest::newRow("nothing, place of the content")
            << "<Weather name='Sonnwies' latitude='47.06' longitude='11.31'/>" << "Sonnwies" << true;
        // The service's City name wins over the name attribute, here "x".
        QTest::newRow("nothing, place of the service")
            << "<Weather name='x'><City><Name>Sonnwies</Name></City></Weather>" << "Sonnwies" << true;
        QTest::newRow("current only") << "<Weather name='Sonnwies'><Current><Temp>5</Temp></Current></Weather>"
                                      << "Sonnwies" << false;
        // A single forecast day is enough to count as filled. With neither City nor name, the
        // place is empty and its label must be hidden.
        QTest::newRow("one forecast day only") << "<Weather>" + Day("sunny") + "</Weather>" << "" << false;
    }
    void unfilledShowsThePlaceAndRetry()
    {
        QFETCH(QString, xml);
        QFETCH(QString, city);
        QFETCH(bool, unavailable);
        WeatherControl* c = ShowFeed<WeatherControl>(window->contentItem(), xml, unavailable,
                                                     BuiltInText(WeatherControl::UNAVAILABLE_KEY));
        QVERIFY(c);
        QCOMPARE(c->City(), city);
        QCOMPARE(c->skinPart(QStringLiteral("labelCity"))->isVisible(), !city.isEmpty());
    }

    // The index runs 0, 1, 2 by the right button, stays at 2 for the disabled click and the swipe
    // past the end, then goes to 1 by swipe and 0 by the left button. Paging stops at the ends and
    // does not wrap.
    void pagesToBothEnds()
    {
        WeatherControl* c = Show(QStringLiteral("<Weather>") + Day("sunny", "Mo") + Day("rain", "Di") +
                                 Day("snow", "Mi") + QStringLiteral("</Weather>"));
        QVERIFY(c);
        IconButton* left = Button(c, "iconLeft");
        IconButton* right = Button(c, "iconRight");
        QVERIFY(!left->isEnabled() && right->isEnabled());
        QCOMPARE(left->skinState(), QStringLiteral("disabled")); // drawn faint by its skin
        QCOMPARE(c->Forecast()->DayOfWeek(), QStringLiteral("Mo"));
        QCOMPARE(c->Forecast()->Condition(), QStringLiteral("Sonnig"));
        right->click();
        QVERIFY(left->isEnabled() && right->isEnabled());
        QCOMPARE(c->ForecastIconName(), QStringLiteral("RAIN"));
        right->click();
        QCOMPARE(c->Forecast()->DayOfWeek(), QStringLiteral("Mi"));
        QVERIFY(!right->isEnabled());
        right->click(); // disabled: nothing happens
        QCOMPARE(c->Index(), 2);
        // Swipes: a finger to the left is "next", to the right "previous".
        c->SwipeEnded(false, -120);
        QCOMPARE(c->Index(), 2);
        c->SwipeEnded(false, 120);
        QCOMPARE(c->Index(), 1);
        c->SwipeEnded(false, 10); // too short
        c->SwipeEnded(true, 120); // still moving
        QCOMPARE(c->Index(), 1);
        left->click();
        QCOMPARE(c->Index(), 0);
        QVERIFY(!left->isEnabled() && right->isEnabled());
        // The first day has no neighbour before it, so that name is empty.
        QCOMPARE(c->previousDayName(), QString());
        QCOMPARE(c->nextDayName(), QStringLiteral("Di"));
    }

    void oneDayDisablesBoth()
    {
        WeatherControl* c = Show(QStringLiteral("<Weather>") + Day("sunny") + QStringLiteral("</Weather>"));
        QVERIFY(c);
        QVERIFY(!Button(c, "iconLeft")->isEnabled() && !Button(c, "iconRight")->isEnabled());
        // Called directly, past the buttons and the length check of SwipeEnded, so the index
        // itself has to hold at 0 in both directions.
        c->HandleSwipe(-1);
        c->HandleSwipe(1);
        QCOMPARE(c->Index(), 0);
    }

    // The rows sit on both edges of the night: 22:00 is the first night minute and 05:59 the last.
    // Only the current weather takes a night icon; the forecast keeps the day icon at every hour.
    void nightRule_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("forecast");
        QTest::newRow("21:59 day") << 21 << 59 << "sunny"
                                   << "SUNNY"
                                   << "SUNNY";
        QTest::newRow("22:00 night") << 22 << 0 << "sunny"
                                     << "SUNNY_NIGHT"
                                     << "SUNNY";
        QTest::newRow("05:59 night") << 5 << 59 << "sunny"
                                     << "SUNNY_NIGHT"
                                     << "SUNNY";
        QTest::newRow("06:00 day") << 6 << 0 << "sunny"
                                   << "SUNNY"
                                   << "SUNNY";
        // The icon is found whatever the letter case, unlike the text key.
        QTest::newRow("capital at 23:00") << 23 << 0 << "Sunny"
                                          << "SUNNY_NIGHT"
                                          << "SUNNY";
        QTest::newRow("rain has no night icon") << 2 << 0 << "rain"
                                                << "RAIN"
                                                << "RAIN";
        QTest::newRow("unknown code") << 23 << 0 << "hail_of_frogs"
                                      << "DUNNO"
                                      << "DUNNO";
    }
    void nightRule()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, code);
        // Must come before Show(), since the control does not pick its icon again when the clock
        // moves.
        clock->now = At(hour, minute);
        // Current and forecast get the same code, so a difference between their icons can only
        // come from the night rule. The temporary from toUtf8() lives until the end of the
        // statement, long enough for Day() to read it.
        const QString xml = QStringLiteral("<Weather><Current><Icon>%1</Icon></Current>%2</Weather>")
                                .arg(code, Day(code.toUtf8().constData()));
        WeatherControl* c = Show(xml);
        QVERIFY(c);
        QTEST(c->CurrentIconName(), "current");
        QTEST(c->ForecastIconName(), "forecast");
        // Read once: the clock moving on does not switch an open screen.
        clock->now = At(12, 0);
        // A swipe of no length pages nowhere but gives the control a chance to update. In the
        // 22:00 row a fresh look at the clock, now at noon, would turn SUNNY_NIGHT into SUNNY and
        // fail the next check.
        c->SwipeEnded(false, 0);
        QTEST(c->CurrentIconName(), "current");
        // The skin's image shows the chosen icon.
        QCOMPARE(c->skinPart(QStringLiteral("iconCurrent"))->property("source").toUrl(),
                 WeatherIcons::Source(c->CurrentIconName()));
    }

    void everyIconIsDrawn()
    {
        const QStringList codes{"chance_of_rain",
                                "chance_of_snow",
                                "chance_of_storm",
                                "chance_of_tstorm",
                                "cloudy",
                                "dust",
                                "flurries",
                                "fog",
                                "haze",
                                "icy",
                                "mist",
                                "mostly_cloudy",
                                "mostly_sunny",
                                "partly_cloudy",
                                "rain_snow",
                                "rain",
                                "showers",
                                "sleet",
                                "smoke",
                                "snow",
                                "storm",
                                "sunny",
                                "thunderstorm",
                                ""};
        // A set, because codes may share an icon and a code without a night version gives the same
        // name twice, as rain does.
        QSet<QString> names;
        for (const QString& code : codes) {
            names << WeatherIcons::getWeatherIcon(code, false) << WeatherIcons::getWeatherIcon(code, true);
        }
        // 24 codes asked for by day and by night give 48 answers, 37 of them different. A new icon
        // name for any listed code changes this number.
        QCOMPARE(names.size(), 37);
        for (const QString& name : std::as_const(names)) {
            // Vector art: sharp when read at three times its size.
            QImageReader reader(QStringLiteral(":/tavlo/graphics/") + name + QStringLiteral(".svg"));
            // Set before read(), so the drawing is rendered at 192 pixels and not enlarged
            // afterwards.
            reader.setScaledSize(QSize(192, 192));
            const QImage image = reader.read();
            // The image is null when the file is missing from the resources or cannot be decoded;
            // the message names the icon and the reader's reason.
            QVERIFY2(!image.isNull(), qPrintable(name + u' ' + reader.errorString()));
            QCOMPARE(image.size(), QSize(192, 192));
        }
    }
};

// Creates the GUI application that the window needs before any test runs. The moc file is included
// below because the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(WeatherTest)
#include "tst_weather.moc"
