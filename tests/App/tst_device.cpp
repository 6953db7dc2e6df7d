// The device's request parameters: the "gps" key against a geolocation that is missing, blocked,
// silent or delivering; every gathering ends exactly once; the NMEA replay through Qt's source.
#include "App/Device.h"
#include "BL/AppStringTableManager.h"
#include "BL/GPS/GPSTracker.h"
#include "Core/Platform/FakeGeoLocation.h"
#include "Core/Platform/QtGeoLocation.h"
#include "Core/Platform/Services.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavlo;
using Core::Platform::FakeGeoLocation;
using Mode = FakeGeoLocation::Mode;

// Registers the mode with Qt's meta-type system, through which gathering_data() stores it in a
// column and gathering() fetches it. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(FakeGeoLocation::Mode)

namespace {
// Elements are compared by their serialized text, so names, attribute order and number format all
// count, and a mismatch prints readably.
QStringList Texts(const QList<Util::XmlElement>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.ToString();
    return out;
}
} // namespace

// The fake geolocation is installed in the global Services before a device or tracker is made,
// then scripted through its mode, fixes and sources. Tests keep their own pointer to it so that
// they can push fixes or failures while a gathering runs.
class TestDevice : public QObject
{
    Q_OBJECT
    std::shared_ptr<FakeGeoLocation> _Geo;

    // Runs one gathering to its end (or fails the test after a while).
    QList<QStringList> Gather(const QStringList& keys, int waitMs = 2000)
    {
        // The device lives only for this call, so whatever gathering() reads from the fake
        // afterwards is its state once the device is gone.
        App::Device device;
        // The spy has to exist before the call below, or a signal sent from within that call would
        // be missed.
        QSignalSpy done(&device, &App::Device::contentRequestParamsCreated);
        device.CreateContentRequestParameters(keys);
        // wait() looks for a new emission, so a signal already sent makes it run the full waitMs.
        // Its result is not used; the spy's list decides.
        done.wait(waitMs);
        QTest::qWait(50); // a second event would come here
        QList<QStringList> events;
        for (const auto& args : done)
            events << Texts(args.at(0).value<QList<Util::XmlElement>>());
        return events;
    }

private slots:
    // Runs before each data row too, so fixes, sources and mode set by one row never reach the
    // next.
    void init()
    {
        _Geo = std::make_shared<FakeGeoLocation>();
        Core::Platform::Services::Instance().SetGeoLocation(_Geo);
        // 300 ms is well inside the 2000 ms that the tests wait, so a silent source ends by the
        // device's own limit and not by the test's. The value is static and outlives the device.
        App::Device::SetFirstFixTimeoutMs(300);
    }
    void cleanup() { Core::Platform::Services::Instance().Reset(); }

    void gathering_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("fixes");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral(R"(<GPS lat="47.46" long="11.16"/>)");
        // Two fixes are on hand for one key; the single expected element shows that a key takes
        // one fix and leaves the rest.
        QTest::newRow("one fix") << Mode::Replay << 2 << QStringList{"gps"} << QStringList{a};
        QTest::newRow("two keys take two fixes") << Mode::Replay << 2 << QStringList{"gps", "gps"}
                                                 << QStringList{a, a};
        // Keys match exactly: a leading space, upper case or an empty text is not "gps". The fixes
        // on hand stay unused, and the one event still comes, with an empty list.
        QTest::newRow("unknown keys add nothing") << Mode::Replay << 2 << QStringList{" gps", "GPS", "", "x"}
                                                  << QStringList{};
        QTest::newRow("no keys") << Mode::Replay << 2 << QStringList{} << QStringList{};
        QTest::newRow("no geolocation") << Mode::Unsupported << 0 << QStringList{"gps"} << QStringList{};
        QTest::newRow("access blocked") << Mode::Blocked << 0 << QStringList{"gps", "gps"} << QStringList{};
        QTest::newRow("no fix within the time limit") << Mode::Replay << 0 << QStringList{"gps"} << QStringList{};
    }
    void gathering()
    {
        QFETCH(Mode, mode);
        QFETCH(int, fixes);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        // The fake must be set up before Gather(), which creates the device and starts it at once.
        // All fixes are equal, so the expected texts don't depend on which fix a key receives.
        _Geo->mode = mode;
        for (int i = 0; i < fixes; ++i)
            _Geo->fixes.append(Util::GEOLocationData(47.46, 11.16));
        const auto events = Gather(keys);
        // A failed QCOMPARE leaves the function, so first() below is never called on an empty
        // list.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first(), expected);
        QCOMPARE(_Geo->RunningSources(), 0); // every tracker was stopped
    }

    // A fix that arrives after the gathering gave up (time limit, blocked access) changes nothing.
    void lateFixAfterTheEnd()
    {
        _Geo->fixes.clear(); // silent: the time limit ends the step
        App::Device device;
        QSignalSpy done(&device, &App::Device::contentRequestParamsCreated);
        device.CreateContentRequestParameters({QStringLiteral("gps")});
        QVERIFY(done.wait(2000));
        _Geo->Push(Util::GEOLocationData(1, 2));
        // Entries can be null, hence the check. Failing each remaining source adds withdrawn
        // access to the late fix, so both kinds of late news are tried on the same device.
        for (const auto& s : _Geo->sources)
            if (s) s->Fail(true);
        QTest::qWait(50);
        QCOMPARE(done.size(), 1);
        QVERIFY(done.first().at(0).value<QList<Util::XmlElement>>().isEmpty());
    }

    // Shortest decimal texts, attributes in this order, inside the request in key order.
    void gpsElementInTheRequest()
    {
        // This value needs all 17 digits to read back as the same double; six significant digits
        // would give 47.458. A fixed 17 digits would be wrong as well, turning -0.1 into
        // -0.10000000000000001.
        Util::GEOLocationData fix(47.458000000000006, -0.1);
        ServiceAccess::ContentViewRequest request;
        request.SetContentId(82);
        request.SetLanguageId(1);
        request.AddParameterXML(App::Device::GPSElement(fix));
        request.AddParameterXML(App::Device::GPSElement(Util::GEOLocationData(10.5, -20.25)));
        request.SetRequestId(2);
        QCOMPARE(request.ToXML().ToString(),
                 QStringLiteral(R"(<ContentViewRequest ContentId="82" LanguageId="1" RequestId="2">)"
                                R"(<GPS lat="47.458000000000006" long="-0.1"/><GPS lat="10.5" long="-20.25"/>)"
                                R"(</ContentViewRequest>)"));
    }

    // No event loop runs in this test, so the callbacks must have been called by the time
    // StartTracking(), Push() or Fail() returns. One tracker serves all three starts, which shows
    // that a failed start leaves it usable.
    void trackerErrorsAndStop()
    {
        auto answer = std::make_shared<ServiceAccess::StringTableResponse>();
        answer->FromXML(Util::XmlElement::Parse(QByteArray(
            R"(<StringTableResponse><String key="Label_GPS_TurnOn" value="Bitte Standort erlauben"/></StringTableResponse>)")));
        BL::AppStringTableManager::Instance().HandleResponse(answer);

        BL::GPSTracker tracker;
        QVERIFY(!tracker.StopTracking()); // never started
        QStringList errors;
        _Geo->mode = Mode::Blocked;
        tracker.StartTracking([](const Util::GEOLocationData&) {}, [&](const QString& e) { errors << e; }, 3000);
        _Geo->mode = Mode::Unsupported;
        tracker.StartTracking([](const Util::GEOLocationData&) {}, [&](const QString& e) { errors << e; }, 3000);
        // The table has no text for "not supported": the callback gets none.
        QCOMPARE(errors, (QStringList{QStringLiteral("Bitte Standort erlauben"), QString()}));
        QVERIFY(!tracker.IsTracking());

        _Geo->mode = Mode::Replay;
        int fixes = 0;
        tracker.StartTracking([&](const Util::GEOLocationData&) { ++fixes; }, [&](const QString& e) { errors << e; },
                              3000);
        // The interval given to StartTracking() reaches the source unchanged.
        QCOMPARE(_Geo->sources.last()->interval, 3000);
        _Geo->Push(Util::GEOLocationData(1, 1));
        _Geo->sources.last()->Fail(true); // access withdrawn: reported once, nothing after it
        _Geo->Push(Util::GEOLocationData(2, 2));
        QCOMPARE(fixes, 1);
        // Two errors from the refused starts plus one from the withdrawal. The failure also ended
        // the tracking, so StopTracking() below again finds nothing to stop.
        QCOMPARE(errors.size(), 3);
        QVERIFY(!tracker.StopTracking());
        // The string table is a singleton; without this the text loaded above would stay for later
        // tests.
        BL::AppStringTableManager::ResetForTest();
    }

    // The log replays through Qt's NMEA source: the first fix is the log's first position.
    void nmeaReplay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("walk.nmea"));
        QFile log(path);
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Positions are degrees and minutes run together: 4727.6000 is 47 + 27.6 / 60 = 47.46. The
        // second sentence lies about 0.00019 degrees further north, far outside the 1e-9 tolerance
        // below, so taking the wrong one fails. The two digits after the asterisk are a checksum
        // over the sentence; edit a position and it must be recomputed, or Qt drops the sentence.
        log.write("$GPRMC,093000.00,A,4727.6000,N,01109.6000,E,2.4,54.0,241226,,,A*6D\r\n"
                  "$GPRMC,093001.00,A,4727.6113,N,01109.6300,E,2.4,54.0,241226,,,A*6C\r\n");
        // Closing flushes the text to disk before the replay opens the same path.
        log.close();
        // Takes the place of the fake that init() installed; the 300 ms limit for the first fix
        // still applies.
        Core::Platform::Services::Instance().SetGeoLocation(std::make_shared<Core::Platform::QtGeoLocation>(path));
        const auto events = Gather({QStringLiteral("gps")}, 5000);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().size(), 1);
        const Util::XmlElement gps = Util::XmlElement::Parse(events.first().first());
        QCOMPARE(gps.Name(), QStringLiteral("GPS"));
        // 47 degrees 27.6 minutes north, 11 degrees 9.6 minutes east
        QVERIFY(std::abs(gps.Attribute("lat").toDouble() - 47.46) < 1e-9);
        QVERIFY(std::abs(gps.Attribute("long").toDouble() - 11.16) < 1e-9);
        QVERIFY(!Core::Platform::QtGeoLocation(dir.filePath(QStringLiteral("missing.nmea"))).IsSupported());
    }
};

// Positioning and timers need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
