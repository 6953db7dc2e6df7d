// The map: Web Mercator and quadkeys, distance texts, and the map control, map button and geo list
// button against a loopback server that plays the imagery metadata, tile and geocoder services.
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "BL/GPS/GPSTracker.h"
#include "BL/GPS/MapLocation.h"
#include "BL/GPS/MapSettings.h"
#include "Core/Platform/FakeGeoLocation.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/SorviApplication.h"
#include "HttpTestServer.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "TestPictures.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Controls/Map/GeoListButtonControl.h"
#include "Viewer/Controls/Map/MapButtonControl.h"
#include "Viewer/Controls/Map/MapControl.h"
#include "Viewer/Controls/Map/MapMarker.h"
#include "Viewer/Controls/Map/MapView.h"
#include "Viewer/Controls/Map/WebMercator.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWheelEvent>
#include <cmath>

using namespace ViewerTest;
using namespace Tavlo;
using namespace Tavlo::Viewer;
using Tavlo::TestSupport::HttpTestServer;

namespace {
// The place used by most tests. The XML literals below repeat it as lat="47.458" long="11.152", so
// the two have to change together or comparisons such as the marker position in
// targetMarkerAndGeocoder fail.
constexpr double kLat = 47.458, kLong = 11.152;

// One flat colour over a whole 256 pixel tile, so that a pixel of a grabbed frame can be compared
// with the exact colour and shows which set of tiles it came from.
QByteArray Png(QColor colour)
{
    return Tavlo::Test::SolidPng(QSize(256, 256), colour);
}

// Only the port and the folder are filled in here; {quadkey} stays in the address for the map to
// replace per tile. The folder gives each style its own path, which is how TilePaths tells road
// from aerial requests. zoomStaysWithinTheImagery replaces the zoomMin and zoomMax text literally,
// so its spelling and spacing matter.
QByteArray Metadata(const HttpTestServer& server, const QString& folder)
{
    return QStringLiteral(
               R"({"resourceSets":[{"resources":[{"imageUrl":"http://127.0.0.1:%1/tiles/%2/{quadkey}.png",)"
               R"("imageUrlSubdomains":[],"zoomMin":1,"zoomMax":19}]}]})")
        .arg(server.Port())
        .arg(folder)
        .toUtf8();
}

// Takes "name=value" pairs separated by semicolons and hands them over as if the settings service
// had answered. A value may itself contain '=', since everything after the first one is kept, but
// not ';'.
void ApplySettings(const QString& pairs)
{
    auto answer = std::make_shared<ServiceAccess::SettingsResponse>();
    for (const QString& pair : pairs.split(u';', Qt::SkipEmptyParts))
        answer->AddSetting(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    BL::AppSettingManager::Instance().HandleResponse(answer);
}

// Exists so that mapButton has an application object whose previewEvent signal it can spy on. The
// scale is fixed at 1.
class TestApplication : public Core::SorviApplication
{
public:
    double scaleFactor() const override { return 1; }
};
// Answers of the imagery and geocoder services.
const char kJson1[] = R"({"resourceSets":[]})";
// A well-formed answer whose tile address has a quadkey placeholder but the file scheme.
// tileServiceFailures expects the map to treat it like missing imagery.
const char kJson2[] = R"({"resourceSets":[{"resources":[{"imageUrl":"file:///etc/{quadkey}"}]}]})";
// The coordinates differ slightly from kLat and kLong (47.4581 against 47.458), so a marker that
// took over the geocoder's position would be noticed.
const char kJson3[] =
    R"({"resourceSets":[{"resources":[{"name":"Dorfstrasse 12, Sonnwies","point":{"coordinates":[47.4581,11.1519]},"bbox":[47.45,11.14,47.46,11.16]}]}]})";
// Here there is a resource set but nothing in it, while kJson1 has no set at all; both shapes have
// to be read as "nothing found".
const char kJson4[] = R"({"resourceSets":[{"resources":[]}]})";
const char kJson5[] =
    R"({"resourceSets":[{"resources":[{"name":"Sonnwies","point":{"coordinates":[47.4581,11.1519]}}]}]})";
// Has no name, only the point, which is all that findLocation reads. Both numbers are short enough
// to come back unchanged from QString::number, which keeps six significant digits.
const char kJson6[] = R"({"resourceSets":[{"resources":[{"point":{"coordinates":[47.5,11.25]}}]}]})";
} // namespace

// The QML fixture and the window are made once and shared by all tests; the server, the position
// source and the handler's records are renewed in init(). Members are destroyed in reverse order,
// so the window goes before the fixture.
class MapTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<HttpTestServer> server;
    std::shared_ptr<Core::Platform::FakeGeoLocation> geo;
    // Show() gives controls the address of this object, so init() clears it by assigning a fresh
    // value instead of replacing the object.
    RecordingHandler handler;

    // Builds a control from its XML, puts it into the shared window and waits until it reports
    // that its creation is complete. Returns null after 3 seconds without that, so callers check
    // the result with QVERIFY before using it. The wait runs the event loop, so requests may
    // already be under way when this returns.
    template <typename T> T* Show(const QString& xml, QSizeF size = {400, 600})
    {
        auto* control = new T;
        control->InitializeContentControl(XmlElement::Parse(xml), &handler);
        control->setSize(size);
        control->setParentItem(window->contentItem());
        // The parent item only places the control in the scene and does not own it; the QObject
        // parent does. cleanup() finds the control through the parent item.
        control->setParent(window->contentItem());
        if (!QTest::qWaitFor([control] { return control->isCreationComplete(); }, 3000)) return nullptr;
        return control;
    }
    // The tile file names asked for so far, in the server's order and with repeats kept, so that
    // the size of the list shows whether a tile was fetched twice.
    QStringList TilePaths(const QString& folder) const
    {
        QStringList out;
        // Splitting "/tiles/road/1202.png" at the slashes gives an empty part, "tiles", "road" and
        // "1202.png"; section 3 is therefore the file name.
        for (const QUrl& u : server->RequestsUnder(QStringLiteral("/tiles/") + folder + u'/'))
            out << u.path().section(u'/', 3);
        return out;
    }
    // For comparisons in which order does not matter. Repeats vanish in a set, so a test for
    // single fetches also needs the size of TilePaths().
    QSet<QString> TileSet(const QString& folder) const
    {
        const QStringList paths = TilePaths(folder);
        return QSet<QString>(paths.cbegin(), paths.cend());
    }
    QList<QUrl> GeocoderRequests() const { return server->RequestsUnder(QStringLiteral("/geo")); }

private slots:
    void initTestCase()
    {
        // Set before the fixture and any control exist, so that none of them meets another bitmap
        // loader.
        Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Core::Platform::FakeBitmapLoader>());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 600);
        // The window has to be shown for the tests that send it mouse, wheel and touch events,
        // grab its picture or wait for a frame.
        window->show();
    }
    // Runs before each data row too, so every row starts with an empty request log, default routes
    // and no settings beyond the key.
    void init()
    {
        server = std::make_unique<HttpTestServer>();
        // The metadata contains the server's port, so the server must exist before its routes can
        // be written. The last number of a reply is its delay in milliseconds.
        server->Route(QStringLiteral("/meta/Road"), {200, "application/json", Metadata(*server, "road"), 0});
        server->Route(QStringLiteral("/meta/AerialWithLabels"),
                      {200, "application/json", Metadata(*server, "aerial"), 0});
        // Tiles have no routes of their own, so a test changes all of them at once by setting
        // another fallback.
        server->SetFallback({200, "image/png", Png(Qt::darkGreen), 0}); // every tile
        // The map adds the style to the second address, giving /meta/Road or
        // /meta/AerialWithLabels as routed above. The third address is the geocoder's.
        BL::MapSettings::Set({}, server->Url(QStringLiteral("/meta")), server->Url(QStringLiteral("/geo")));
        // A manager of its own per test: no disk cache between tests.
        Core::Platform::Services::Instance().SetNetworkAccessManager(new QNetworkAccessManager(this));
        // Shared with the services, so a fix pushed through this pointer reaches the tracker that
        // a control has started.
        geo = std::make_shared<Core::Platform::FakeGeoLocation>();
        Core::Platform::Services::Instance().SetGeoLocation(geo);
        // Settings are process-wide. Without the reset, IsRoutingEnabled from
        // ownPositionWithRouting would still be set in routingOffStartsNoTracker.
        BL::AppSettingManager::Reset();
        ApplySettings(QStringLiteral("BingKey=test-key"));
        handler = RecordingHandler();
        // mapButton switches this global on and leaves it on; it is put back here, which also
        // covers a test that stopped half-way.
        Util::GlobalSettings::ViewerRunsInPreviewMode = false;
    }
    // Runs after failed tests as well. A failing check returns at once and skips the delete at the
    // end of its test, so a MapView left behind is collected here.
    void cleanup()
    {
        // childItems() returns a list of its own, so the items can leave their parent while the
        // list is walked. They go before the server, so that no map outlives the service it asks.
        qDeleteAll(window->contentItem()->childItems());
        server.reset();
        BL::MapSettings::Set({}, {}, {});
    }

    void webMercator_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("tile");
        QTest::addColumn<QString>("quadkey");
        // The middle of the world is (0.5, 0.5); times 2 tiles per side that is tile (1, 1). A
        // quadkey digit is the x bit plus twice the y bit, here 1 + 2 = 3.
        QTest::newRow("null island, zoom 1") << 0.0 << 0.0 << 1 << QPoint(1, 1) << "3";
        QTest::newRow("north-west corner") << 85.0 << -180.0 << 2 << QPoint(0, 0) << "00";
        // Latitude 89.9 lies beyond the projection's limit and is held at the top row. With x = 7
        // (111) and y = 0 (000) the digits are 1, 1, 1.
        QTest::newRow("beyond the pole clamps") << 89.9 << 179.99 << 3 << QPoint(7, 0) << "111";
        // x = (13.405 + 180) / 360 * 1024 = 550.1, so column 550. Its bits 1000100110 and those of
        // 335, 0101001111, interleave to 1202102332.
        QTest::newRow("Berlin, zoom 10") << 52.52 << 13.405 << 10 << QPoint(550, 335) << "1202102332";
        // Longitude -45 falls exactly on a tile border, 135 / 360 * 8 = 3, and belongs to the tile
        // east of it. x = 011 and y = 101 give the digits 2, 1, 3.
        QTest::newRow("tile 3,5 at level 3") << -40.98 << -45.0 << 3 << QPoint(3, 5) << "213";
        // At level 0 one tile covers the world and there are no bits to write, hence the empty
        // key.
        QTest::newRow("zoom 0") << 10.0 << 10.0 << 0 << QPoint(0, 0) << "";
    }
    void webMercator()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, zoom);
        QFETCH(QPoint, tile);
        QFETCH(QString, quadkey);
        QCOMPARE(WebMercator::TileAt(lat, lon, zoom), tile);
        QCOMPARE(WebMercator::QuadKey(tile.x(), tile.y(), zoom), quadkey);
        // A clamped latitude cannot come back, so the round trip is only checked inside the limit.
        // FromWorld returns the longitude in x and the latitude in y, the reverse of ToWorld's
        // argument order.
        if (std::abs(lat) < WebMercator::MaxLatitude) {
            const QPointF back = WebMercator::FromWorld(WebMercator::ToWorld(lat, lon));
            QVERIFY(std::abs(back.y() - lat) < 1e-9 && std::abs(back.x() - lon) < 1e-9);
        }
    }
    void projectedMetres()
    {
        // Latitude is the first argument, but the result has east in x. Longitude 180 is half the
        // equator, pi times the radius of 6378137 m.
        const QPointF edge = WebMercator::ToMeters(0, 180);
        QVERIFY(std::abs(edge.x() - 20037508.342789244) < 1e-6 && std::abs(edge.y()) < 1e-6);
        // Northing at 45 degrees is the radius times ln(tan(67.5°)), about 6378137 * 0.881374.
        QVERIFY(std::abs(WebMercator::ToMeters(45, 0).y() - 5621521.486192066) < 1e-3);
    }

    // Distances come in kilometres as text. The expected text starts with a space because it is
    // appended to the button's label.
    void distanceText_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("text");
        QTest::newRow("metres") << "0.12"
                                << " (120 m)";
        // 999.4 m rounds to 999 and stays in metres. In the next row 999.5 m rounds to 1000, which
        // has to switch the unit instead of reading "1000 m".
        QTest::newRow("just under 1 km") << "0.9994"
                                         << " (999 m)";
        QTest::newRow("rounds up to 1 km") << "0.9995"
                                           << " (1 km)";
        QTest::newRow("one decimal") << "2.35"
                                     << " (2.4 km)";
        // Rounding to one decimal gives 10.0, which is already in the range written without
        // decimals. The unit's form therefore depends on the rounded value, not on 9.96.
        QTest::newRow("one decimal up to 10") << "9.96"
                                              << " (10 km)";
        // A half is rounded up, not to the even neighbour, which would be 12.
        QTest::newRow("whole kilometres") << "12.5"
                                          << " (13 km)";
        // An empty string counts as zero here, while geoListButton expects no text at all when the
        // attribute is missing. The control must tell the two apart before it asks for the text.
        QTest::newRow("empty reads as 0") << ""
                                          << " (0 m)";
        // From here on the rows are values that are no usable distance; they give an empty string,
        // without brackets or unit.
        QTest::newRow("not a number") << "NaN"
                                      << "";
        QTest::newRow("text") << "weit"
                              << "";
        QTest::newRow("infinite") << "Infinity"
                                  << "";
        QTest::newRow("negative") << "-3"
                                  << "";
    }
    void distanceText()
    {
        QFETCH(QString, distance);
        QFETCH(QString, text);
        QCOMPARE(GeoListButtonControl::DistanceText(distance), text);
    }

    void geoListButton()
    {
        // 1.58 km is shown with one decimal as 1.6. The paramKeys attribute is there to show that
        // the click below still passes an empty key list.
        auto* withDistance = Show<GeoListButtonControl>(
            R"(<GeoListButton contentId="83" label="Bahn" icon="1214" distance="1.58" paramKeys="gps"/>)",
            {400, 80});
        auto* without =
            Show<GeoListButtonControl>(R"(<GeoListButton contentId="84" label="Gipfel"/>)", {400, 80});
        QVERIFY(withDistance && without);
        QCOMPARE(withDistance->info(), QStringLiteral(" (1.6 km)"));
        QCOMPARE(without->info(), QString());
        withDistance->ButtonClick();
        QCOMPARE(handler.selected, QList<double>{83});
        QCOMPARE(handler.selectedKeys, QList<QStringList>{QStringList()}); // never asks for the position
    }

    void mapButton()
    {
        auto* button = Show<MapButtonControl>(
            R"(<MapButton><Map><Location lat="47.458" long="11.152"/></Map></MapButton>)");
        QVERIFY(button && button->hasLocation());
        // Outside preview mode a click opens the map as sub content, and the handler receives the
        // whole MapButton element, not the Map inside it.
        button->HandleButtonMapClick();
        QCOMPARE(handler.subContents.size(), 1);
        QCOMPARE(handler.subContents.first().Name(), QStringLiteral("MapButton"));

        // Made only now, before the preview click, because the spy needs an application object to
        // listen to.
        TestApplication app;
        QSignalSpy events(&app, &Core::SorviApplication::previewEvent);
        Util::GlobalSettings::ViewerRunsInPreviewMode = true;
        button->HandleButtonMapClick();
        // Still the one from the first click: in preview mode the button opens nothing and sends
        // an event instead.
        QCOMPARE(handler.subContents.size(), 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first().toString(), QStringLiteral("previewNoMapSupport"));
    }

    // Only the tiles of the visible area are asked for; tiles that scroll away are dropped.
    void tilesForTheVisibleAreaOnly()
    {
        // The view is used on its own, without MapControl, so the test alone decides its size,
        // zoom and centre.
        auto* map = new MapView(window->contentItem());
        map->setSize({512, 384});
        map->SetZoomLevel(14);
        map->CenterAt(kLat, kLong);
        // Works out the tiles independently of VisibleTiles(), from the geographic positions of
        // two opposite corners. The level is fixed at 14, so this only holds while the map stays
        // there.
        auto expected = [map] {
            QSet<QString> keys;
            const int z = 14;
            // The right and bottom edges are outside the area. Without the tiny inset, a corner
            // lying exactly on a tile border would count the next column or row as visible.
            const QPointF nw = map->ToGeo({0, 0}),
                          se = map->ToGeo({map->width() - 1e-6, map->height() - 1e-6});
            const QPoint a = WebMercator::TileAt(nw.y(), nw.x(), z),
                         b = WebMercator::TileAt(se.y(), se.x(), z);
            for (int y = a.y(); y <= b.y(); ++y)
                for (int x = a.x(); x <= b.x(); ++x)
                    keys.insert(WebMercator::QuadKey(x, y, z) + QStringLiteral(".png"));
            return keys;
        };
        const QSet<QString> first = expected();
        QTRY_COMPARE(TileSet("road"), first);
        // The set comparison above cannot see a tile that was fetched twice; the length of the
        // list can.
        QCOMPARE(TilePaths("road").size(), first.size()); // each once
        QTRY_VERIFY(!map->IsLoading());
        for (const auto& key : map->VisibleTiles())
            QVERIFY(map->HasTile(key));
        const QUrlQuery metadataQuery(server->RequestsUnder(QStringLiteral("/meta")).first());
        QCOMPARE(metadataQuery.queryItemValue(QStringLiteral("key")), QStringLiteral("test-key"));

        // A 512 pixel view touches at most three columns of 256 pixels, say 10 to 12. Moving by
        // three whole tiles makes them 13 to 15, so no tile is shared with the first view.
        map->PanBy({-3 * 256, 0}); // three tiles east
        const QSet<QString> second = expected();
        QVERIFY(!second.intersects(first));
        QTRY_COMPARE(TileSet("road"), first + second);
        QTRY_VERIFY(!map->IsLoading());
        // The sum shows that panning fetched the new tiles once each and asked again for none of
        // the old ones.
        QCOMPARE(TilePaths("road").size(), first.size() + second.size());
        delete map;
    }

    // A tile answer is cut off as it arrives once past the cap; one at the cap is drawn.
    void tileSizeCap_data()
    {
        // QTest checks that the type streamed into a row is the column's type, so this has to
        // match the type of TileMaxBytes.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("at the cap") << MapView::TileMaxBytes << true;
        QTest::newRow("one byte past") << MapView::TileMaxBytes + 1 << false;
    }
    void tileSizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, drawn);
        // A picture with bytes after its end: they are read, and then ignored by the decoder.
        QByteArray tile = Png(Qt::darkGreen);
        // Pads the picture to exactly the requested size, so the two rows differ by a single byte
        // and a limit that is off by one shows up.
        tile.append(QByteArray(size - tile.size(), '\0'));
        server->SetFallback({200, "image/png", tile, 0});
        auto* map = new MapView(window->contentItem());
        map->setSize({256, 256});
        map->SetZoomLevel(14);
        map->CenterAt(kLat, kLong);
        // Loading has to be seen to start first; otherwise the wait for its end could succeed
        // before anything was asked for.
        QTRY_VERIFY(map->IsLoading());
        // Longer than the usual wait, because each visible tile is as large as the cap allows.
        QTRY_VERIFY_WITH_TIMEOUT(!map->IsLoading(), 10000);
        for (const auto& key : map->VisibleTiles())
            QCOMPARE(map->HasTile(key), drawn);
        delete map;
    }

    // Drag pans, the wheel zooms about the pointer, two fingers pinch.
    void gestures()
    {
        auto* map = new MapView(window->contentItem());
        map->setSize({400, 600});
        map->SetZoomLevel(14);
        map->CenterAt(kLat, kLong);
        const QPointF before = map->ToItem(kLat, kLong);
        // The events go to the window rather than the map, so they take the same way through the
        // scene as real input.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mouseMove(window.get(), QPoint(150, 280));
        // The two moves add up to (100, 260) - (200, 300) = (-100, -40). The comparison below
        // needs all of it, so a start distance swallowed by the drag would fail.
        QTest::mouseMove(window.get(), QPoint(100, 260));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(100, 260));
        QCOMPARE(map->ToItem(kLat, kLong), before + QPointF(-100, -40)); // the place went with the finger

        const QPointF anchor(300, 100);
        const QPointF underPointer = map->ToGeo(anchor);
        // An angle delta of 240 is two standard wheel notches of 120 each, and the test expects
        // them to make one whole level, from 14 to 15.
        QWheelEvent wheel(anchor, window->mapToGlobal(anchor), {}, QPoint(0, 240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &wheel);
        QCOMPARE(map->zoomLevel(), 15.0);
        const QPointF still = map->ToItem(underPointer.y(), underPointer.x());
        // The place that was under the pointer must still be there after zooming, to within a
        // millionth of a pixel.
        QVERIFY(QLineF(still, anchor).length() < 1e-6);

        std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
        // Each touchEvent statement sends one event when its temporary is destroyed, so both
        // fingers go down together and move together. They start 100 pixels apart and end 200
        // apart: log2(200 / 100) = 1 level, from 15 to 16.
        QTest::touchEvent(window.get(), screen.get()).press(0, QPoint(150, 300)).press(1, QPoint(250, 300));
        QTest::touchEvent(window.get(), screen.get()).move(0, QPoint(100, 300)).move(1, QPoint(300, 300));
        // The fingers lift where they last were, so the release adds no movement of its own.
        QTest::touchEvent(window.get(), screen.get())
            .release(0, QPoint(100, 300))
            .release(1, QPoint(300, 300));
        QVERIFY(std::abs(map->zoomLevel() - 16.0) < 1e-9); // fingers twice as far apart: one level in
        delete map;
    }

    // The zoom stays within the levels the imagery holds, so no tile beyond them is asked for.
    void zoomStaysWithinTheImagery()
    {
        // The text searched for must be exactly what Metadata() writes; otherwise nothing is
        // replaced and the range stays at 1 to 19.
        QByteArray meta = Metadata(*server, "road")
                              .replace("\"zoomMin\":1,\"zoomMax\":19", "\"zoomMin\":12,\"zoomMax\":15");
        server->Route(QStringLiteral("/meta/Road"), {200, "application/json", meta, 0});
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        MapView* map = control->Map();
        // Tiles can only be requested once the metadata is in, so from here on the map knows its
        // limits of 12 and 15.
        QTRY_VERIFY(!TilePaths("road").isEmpty());
        // Six steps are more than the three levels between 12 and 15, so each loop runs into its
        // limit and has to stop there.
        for (int i = 0; i < 6; ++i)
            map->ZoomOut();
        QCOMPARE(map->zoomLevel(), 12.0);
        for (int i = 0; i < 6; ++i)
            map->ZoomIn();
        QCOMPARE(map->zoomLevel(), 15.0);
        QTRY_VERIFY(!map->IsLoading());
        for (const QString& path : TilePaths("road")) {
            // A quadkey has one digit per level, so the length of the name before ".png" is the
            // level of the requested tile.
            const qsizetype level = path.section(u'.', 0, 0).size();
            QVERIFY2(level >= 12 && level <= 15, qPrintable(path));
        }
    }

    void tileServiceFailures_data()
    {
        QTest::addColumn<int>("metadataStatus");
        QTest::addColumn<QByteArray>("metadata");
        QTest::newRow("metadata HTTP 500") << 500 << QByteArray("{}");
        QTest::newRow("metadata without resources") << 200 << QByteArray(kJson1);
        QTest::newRow("tile address not a web address") << 200 << QByteArray(kJson2);
    }
    void tileServiceFailures()
    {
        QFETCH(int, metadataStatus);
        QFETCH(QByteArray, metadata);
        server->Route(QStringLiteral("/meta/Road"), {metadataStatus, "application/json", metadata, 0});
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        QTRY_VERIFY(!control->Map()->IsLoading());
        // Gives a stray tile request time to reach the server before the list is checked for being
        // empty.
        QTest::qWait(50);
        QVERIFY(TilePaths("road").isEmpty());
        QVERIFY(control->TargetMarker()->isVisible()); // the place is shown all the same
        // The guest is told that there is no map, rather than looking at a plain area.
        QTRY_VERIFY(control->Map()->unavailable());
        QQuickItem* label = control->skinPart(QStringLiteral("labelUnavailable"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->property("text").toString(), BuiltInText(MapView::UNAVAILABLE_KEY));
    }

    // Imagery that is there: no such word.
    void mapWithImagerySaysNothing()
    {
        // The counterpart to tileServiceFailures: it keeps the label from passing there merely
        // because it is shown in every case.
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        QTRY_VERIFY(!TilePaths("road").isEmpty());
        QTRY_VERIFY(!control->Map()->IsLoading());
        QVERIFY(!control->Map()->unavailable());
        QVERIFY(!control->skinPart(QStringLiteral("labelUnavailable"))->isVisible());
    }

    // While a zoom level loads, the tiles of the level before it stand in, scaled: no plain patch.
    void coarserTilesStandInWhileALevelLoads()
    {
        auto* map = new MapView(window->contentItem());
        map->setSize({400, 600});
        map->SetZoomLevel(14);
        map->CenterAt(kLat, kLong);
        // Level 14 has to be loaded completely, since its green tiles are what the next level
        // borrows.
        QTRY_VERIFY(!TilePaths("road").isEmpty());
        QTRY_VERIFY(!map->IsLoading());
        server->SetFallback({200, "image/png", Png(Qt::darkBlue), 1500}); // the next level is slow
        map->ZoomIn();
        QTRY_VERIFY(map->IsLoading());
        for (const auto& key : map->VisibleTiles()) {
            QVERIFY(!map->HasTile(key));
            const auto drawn = map->DrawnTile(key);
            QVERIFY(drawn);
            // Each tile splits into four at the next level, so halving finds the parent: column 5
            // at level 15 lies in column 2 at level 14.
            QCOMPARE(*drawn, (MapView::TileKey{key.x >> 1, key.y >> 1, 14}));
        }
        const QImage picture = window->grabWindow();
        int plain = 0, green = 0;
        // Sampling every seventh pixel gives 86 rows of 58 points, 4988 in all. None may show the
        // background, and more than 1000 must be the green of the old level.
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 400; x += 7) {
                const QRgb c = picture.pixel(x, y);
                plain += c == map->backgroundColor().rgb();
                green += c == QColor(Qt::darkGreen).rgb();
            }
        QCOMPARE(plain, 0);
        QVERIFY(green > 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!map->IsLoading(), 5000);
        for (const auto& key : map->VisibleTiles())
            QCOMPARE(map->DrawnTile(key), std::optional<MapView::TileKey>(key));
        delete map;
    }

    // Longitudes count round the earth: one past the date line is the meridian it names there.
    void longitudesWrap_data()
    {
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("wrapped");
        QTest::newRow("179.999") << 179.999 << 179.999;
        // The range includes -180 and excludes 180, so the date line has one name only. 540 comes
        // to the same value, and 371.152 - 360 gives 11.152.
        QTest::newRow("180") << 180.0 << -180.0;
        QTest::newRow("-180") << -180.0 << -180.0;
        QTest::newRow("-180.001") << -180.001 << 179.999;
        QTest::newRow("190") << 190.0 << -170.0;
        QTest::newRow("-190") << -190.0 << 170.0;
        QTest::newRow("540") << 540.0 << -180.0;
        QTest::newRow("371.152") << 371.152 << 11.152;
    }
    void longitudesWrap()
    {
        QFETCH(double, lon);
        QFETCH(double, wrapped);
        QVERIFY(std::abs(WebMercator::WrapLongitude(lon) - wrapped) < 1e-9);
        const QPointF world = WebMercator::ToWorld(kLat, lon);
        // x must stay below 1: a value of 1 would yield column 4096 at level 12, one past the
        // last.
        QVERIFY(world.x() >= 0 && world.x() < 1);
        QVERIFY(QLineF(world, WebMercator::ToWorld(kLat, wrapped)).length() < 1e-12);
        QCOMPARE(WebMercator::TileAt(kLat, lon, 12), WebMercator::TileAt(kLat, wrapped, 12));
        // The map shows the place and its pin, not nothing or the edge of the world.
        auto* control = Show<MapControl>(
            QStringLiteral(R"(<Map><Location lat="47.458" long="%1"/></Map>)").arg(lon, 0, 'g', 12));
        QVERIFY(control);
        QVERIFY(control->hasTarget());
        QVERIFY(control->TargetMarker()->isVisible());
        QVERIFY(std::abs(control->Map()->centerLongitude() - wrapped) < 1e-6);
    }

    // A map whose tiles (or imagery addresses) do not come is complete once the last answer is in,
    // and draws a frame then, so whatever waits for the drawn map (the crawl) sees it end.
    void drawsWhenTheLastAnswerFails_data()
    {
        // In the last row the tiles would be served, which shows that failing metadata alone is
        // enough to end the loading.
        QTest::addColumn<int>("metadataStatus");
        QTest::addColumn<int>("tileStatus");
        QTest::newRow("every tile missing") << 200 << 404;
        QTest::newRow("tile service down") << 200 << 503;
        QTest::newRow("no imagery addresses") << 500 << 200;
    }
    void drawsWhenTheLastAnswerFails()
    {
        QFETCH(int, metadataStatus);
        QFETCH(int, tileStatus);
        if (metadataStatus != 200)
            server->Route(QStringLiteral("/meta/Road"), {metadataStatus, "application/json", "{}", 200});
        // The delay of 200 ms keeps the map loading long enough for the check below to see it and
        // for the connection to be made before the last answer.
        server->SetFallback({tileStatus, tileStatus == 200 ? "image/png" : "text/plain",
                             tileStatus == 200 ? Png(Qt::darkGreen) : QByteArray("no tile"), 200});
        auto* map = new MapView(window->contentItem());
        map->setSize({400, 600});
        map->SetZoomLevel(14);
        map->CenterAt(kLat, kLong);
        QTRY_VERIFY(map->IsLoading());
        // Becomes true when a frame is prepared after loading has ended, and then stays true. If
        // the map asked for no repaint after a failed answer, no such frame would come and the
        // wait below would run out.
        bool drawnComplete = false;
        // Read while the scene is synchronised for a frame (this thread waits then).
        connect(
            window.get(), &QQuickWindow::beforeSynchronizing, this,
            [&] { drawnComplete = drawnComplete || !map->IsLoading(); }, Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(!map->IsLoading(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(drawnComplete, 3000);
        // The lambda reads the map and a local variable while the window lives on, so it is
        // disconnected before the map is deleted.
        disconnect(window.get(), &QQuickWindow::beforeSynchronizing, this, nullptr);
        for (const auto& key : map->VisibleTiles())
            QVERIFY(!map->HasTile(key));
        delete map;
    }

    // The target marker stands at the content's coordinates at once; the geocoder only names it.
    void targetMarkerAndGeocoder_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("tooltip");
        const QByteArray found = kJson3;
        QTest::newRow("found") << 200 << found << 0 << "Dorfstrasse 12, Sonnwies";
        QTest::newRow("empty answer") << 200 << QByteArray(kJson4) << 0 << "";
        QTest::newRow("HTTP 500") << 500 << QByteArray() << 0 << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << 0 << "";
        // The late answer leaves time in which the marker already stands in place, which shows
        // that it does not wait for the geocoder.
        QTest::newRow("slow") << 200 << found << 400 << "Dorfstrasse 12, Sonnwies";
    }
    void targetMarkerAndGeocoder()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, delayMs);
        QFETCH(QString, tooltip);
        server->Route(QStringLiteral("/geo"), {status, "application/json", answer, delayMs});
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        MapMarker* target = control->TargetMarker();
        QVERIFY(target && target->isVisible());
        QCOMPARE(control->Map()->zoomLevel(), MapControl::TargetZoom);
        // The pin's tip is on the place: the picture stands above it by half its height.
        const QPointF place = control->Map()->ToItem(kLat, kLong);
        // The offset leads from the marker's top left corner to its tip, and the marker sits on
        // whole pixels: a place at (200.4, 299.6) puts it at (182, 264).
        QCOMPARE(target->position() + QPointF(18, 36), QPointF(std::round(place.x()), std::round(place.y())));
        QVERIFY(!control->MeMarker()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(GeocoderRequests().size(), 1, 3000);
        const QUrlQuery query(GeocoderRequests().first());
        QCOMPARE(query.queryItemValue(QStringLiteral("query")), QStringLiteral("47.458,11.152"));
        QCOMPARE(query.queryItemValue(QStringLiteral("key")), QStringLiteral("test-key"));
        // Waits beyond the answer's delay, so that an empty tooltip is the outcome of the answer
        // and not of looking too early.
        QTest::qWait(delayMs + 150);
        QCOMPARE(control->targetTooltip(), tooltip);
        QCOMPARE(target->Latitude(), kLat); // the geocoder never moves the pin
    }

    // Three ways to have no usable target: the element is missing, its latitude is no number, or
    // it lies outside the 90 degrees a latitude can have. All must behave alike.
    void noLocationNoMarker_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("no Location") << "<Map/>";
        QTest::newRow("lat not a number") << R"(<Map><Location lat="north" long="11.1"/></Map>)";
        QTest::newRow("out of range") << R"(<Map><Location lat="91" long="11.1"/></Map>)";
    }
    void noLocationNoMarker()
    {
        QFETCH(QString, xml);
        auto* control = Show<MapControl>(xml);
        QVERIFY(control);
        QVERIFY(!control->hasTarget());
        QVERIFY(!control->TargetMarker()->isVisible());
        const double lat = control->Map()->centerLatitude();
        // Without a target the jump has nowhere to go and must leave the centre alone.
        control->onJumpToTarget();
        QCOMPARE(control->Map()->centerLatitude(), lat);
        QTest::qWait(100);
        QVERIFY(GeocoderRequests().isEmpty());
    }

    // The style button switches the imagery and its icon; the other style's tiles are drawn at once.
    void styleSwitch()
    {
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        QTRY_VERIFY(!TilePaths("road").isEmpty());
        QTRY_VERIFY(!control->Map()->IsLoading());
        QCOMPARE(control->mapStyleIcon(), MapControl::_MapStyleRoad);
        control->onMapStyleChangeClick();
        QCOMPARE(control->mapStyle(), QStringLiteral("aerialWithLabels"));
        QCOMPARE(control->mapStyleIcon(), MapControl::_MapStyleSatellite);
        // The size of the request list, not of a set, is compared, so each aerial tile must have
        // been asked for exactly once.
        QTRY_COMPARE(TilePaths("aerial").size(), control->Map()->VisibleTiles().size());
        QTRY_VERIFY(!control->Map()->IsLoading());
        for (const auto& key : control->Map()->VisibleTiles())
            QVERIFY(control->Map()->HasTile(key));
        control->onMapStyleChangeClick();
        QCOMPARE(control->mapStyle(), QStringLiteral("road"));
        QCOMPARE(control->mapStyleIcon(), MapControl::_MapStyleRoad);
    }

    // With routing on: the own marker is the fix; following moves the map once, then only the marker.
    void ownPositionWithRouting()
    {
        // Applied before the control is created, because the tracker is expected to be there as
        // soon as Show() returns.
        ApplySettings(QStringLiteral("BingKey=test-key;IsRoutingEnabled=true"));
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control && control->Tracker() && control->Tracker()->IsTracking());
        MapView* map = control->Map();
        QTRY_COMPARE_WITH_TIMEOUT(GeocoderRequests().size(), 1, 3000);
        control->onJumpToMe(); // no fix yet: nothing moves
        // The expected value goes through the projection and back, so it carries the same small
        // rounding as a centre kept in world coordinates.
        QCOMPARE(map->centerLatitude(), WebMercator::FromWorld(WebMercator::ToWorld(kLat, kLong)).y());
        QVERIFY(!control->MeMarker()->isVisible());

        // The checks follow without waiting, so the fake source has to deliver a fix before Push()
        // returns.
        geo->Push(Util::GEOLocationData(47.47, 11.17));
        QVERIFY(std::abs(map->centerLatitude() - 47.47) < 1e-9); // the first fix moves the map
        QVERIFY(control->MeMarker()->isVisible());
        geo->Push(Util::GEOLocationData(47.471, 11.171));
        QVERIFY(std::abs(map->centerLatitude() - 47.47) < 1e-9); // later ones only the marker
        QCOMPARE(control->MeMarker()->Latitude(), 47.471);

        // Jumping to the target ends the following, so the next fix moves neither the map nor the
        // own marker, which stays at 47.471.
        control->onJumpToTarget();
        QVERIFY(!control->FollowGPSPosition());
        QVERIFY(std::abs(map->centerLatitude() - kLat) < 1e-9);
        geo->Push(Util::GEOLocationData(47.48, 11.18));
        QCOMPARE(control->MeMarker()->Latitude(), 47.471); // not following any more
        QTest::qWait(100);
        QCOMPARE(GeocoderRequests().size(), 1); // no geocoder call per fix

        control->UnloadControl();
        // Unloading must stop the position source; one left running would keep the positioning
        // service busy after the screen is gone.
        QCOMPARE(geo->RunningSources(), 0);
    }

    // Routing is off because init() sets only the key. No source may be started then, and neither
    // a jump to the own position nor a pushed fix may move the map.
    void routingOffStartsNoTracker()
    {
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        QVERIFY(!control->Tracker());
        QCOMPARE(geo->starts, 0);
        const double lat = control->Map()->centerLatitude();
        control->onJumpToMe();
        geo->Push(Util::GEOLocationData(47.47, 11.17));
        QCOMPARE(control->Map()->centerLatitude(), lat);
    }

    // Geocoder and tile answers that come after the screen is gone change nothing.
    void lateAnswersAfterUnload()
    {
        const QByteArray found = kJson5;
        server->Route(QStringLiteral("/geo"), {200, "application/json", found, 300});
        server->SetFallback({200, "image/png", Png(Qt::darkGreen), 300});
        auto* control = Show<MapControl>(R"(<Map><Location lat="47.458" long="11.152"/></Map>)");
        QVERIFY(control);
        // Both kinds of request must be on their way before the unload, or there would be no late
        // answer to ignore.
        QTRY_VERIFY(!TilePaths("road").isEmpty() && !GeocoderRequests().isEmpty());
        control->UnloadControl();
        // Longer than the 300 ms delay of both services, so their answers would have arrived by
        // now.
        QTest::qWait(500);
        QCOMPARE(control->targetTooltip(), QString());
        for (const auto& key : control->Map()->VisibleTiles())
            QVERIFY(!control->Map()->HasTile(key));
        // Loading counts as ended even though the tiles were never taken in, so nothing waits for
        // a map that was unloaded.
        QVERIFY(!control->Map()->IsLoading());
    }

    // The address lookup: the first result, or the string table's texts for nothing and failures.
    void findLocation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("found") << 200 << QByteArray(kJson6) << "47.5,11.25";
        QTest::newRow("nothing found") << 200 << QByteArray(kJson4) << "fault:not found";
        QTest::newRow("HTTP 500") << 500 << QByteArray() << "fault:map service down";
        // Valid JSON, but an array where an object is expected. It is reported as a service
        // problem, unlike the empty result in the second row.
        QTest::newRow("not an answer") << 200 << QByteArray("[1,2]") << "fault:map service down";
    }
    void findLocation()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        // The table has to be in place before the lookup, because the fault callback receives its
        // finished texts, not the keys.
        auto table = std::make_shared<ServiceAccess::StringTableResponse>();
        table->FromXML(XmlElement::Parse(QByteArray(
            R"(<StringTableResponse><String key="Label_Map_AddressNotFound" value="not found"/>)"
            R"(<String key="Label_Map_BingProblem" value="map service down"/></StringTableResponse>)")));
        BL::AppStringTableManager::Instance().HandleResponse(table);
        server->Route(QStringLiteral("/geo"), {status, "application/json", answer, 0});
        // Declared in the test and kept alive until the wait below is over, since the callbacks
        // write into a local variable by reference.
        BL::MapLocation location;
        QString got;
        // The address contains '&' and 'ß' on purpose: an unescaped '&' would end the query value
        // after "12 ".
        location.FindLocation(
            QStringLiteral("Dorfstraße 12 & Co, Sonnwies"),
            [&](double lat, double lon) { got = QString::number(lat) + u',' + QString::number(lon); },
            [&](const QString& text) { got = QStringLiteral("fault:") + text; });
        QTRY_COMPARE(got, outcome);
        // The address reaches the geocoder whole, as one query value.
        QCOMPARE(
            QUrlQuery(GeocoderRequests().first()).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
            QStringLiteral("Dorfstraße 12 & Co, Sonnwies"));
        // The table is shared by the whole process, and other tests such as tileServiceFailures
        // expect the built-in texts.
        BL::AppStringTableManager::ResetForTest();
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// below, after the declaration.
QTEST_MAIN(MapTest)
#include "tst_map.moc"
