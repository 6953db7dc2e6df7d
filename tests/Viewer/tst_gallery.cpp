// Galleries: the items read from content, the scroll lock kept per gallery, the strip that the wheel
// never moves and that stands still while a picture is zoomed, unload and resume releasing and
// restoring the pictures, the zoom reset for every new item, and the webcam tap that reaches the
// server past the caches (a loopback server that serves a new picture for every request).
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/ZoomView.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Controls/Gallery/GalleryControl.h"
#include "Viewer/Controls/Gallery/GalleryControlItemRenderer.h"
#include "Viewer/Controls/Gallery/WebcamGalleryControl.h"
#include "Viewer/Controls/Image/ImageControlBitmap.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::Core::ZoomView;
using Tavlo::Core::Platform::FakeBitmapLoader;
using Tavlo::Core::Platform::Services;
using Tavlo::Util::GlobalSettings;

namespace {
// initTestCase() hands this to the controls as the image service, and init() keys the fake
// loader's pictures by addresses built on it. A picture is found only if the control builds
// exactly the same address.
const QString Base = QStringLiteral("http://images.test/Image.ashx");

QImage Picture(int w, int h, QColor colour = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; the fill makes pictures comparable.
    image.fill(colour);
    return image;
}

// Every request gets a picture of another colour, which it may keep for an hour, as a careless
// camera server might say.
struct ChangingPictureServer : PictureServer
{
    // The hue steps by 70 degrees a request and wraps at 360: request 1 gives 70, 5 gives 350, 6
    // gives 60. Hues repeat only after 36 requests, so two pictures in a row always differ and a
    // reload can be told by comparing images.
    ChangingPictureServer()
        : PictureServer(
              [](int request) { return Picture(40, 20, QColor::fromHsv((request * 70) % 360, 200, 200)); })
    {
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/cam.png").arg(serverPort()); }
};
} // namespace

// The window and the QML fixture live for the whole run, the fake loader and the services for one
// test. Galleries from Show() belong to the window and are deleted by cleanup(); those from Make()
// belong to the caller.
class GalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after the QML fixture and so destroyed before it: the items in the window go first.
    std::unique_ptr<QQuickWindow> window;
    // Shared with Services, so a test can add or remove pictures while a control is using the
    // loader.
    std::shared_ptr<FakeBitmapLoader> loader;
    QPointingDevice* touchscreen = nullptr;

    // Reads the content but gives the gallery no parent and no place in a scene. That is enough
    // for tests of the item list, which hold the result in a unique_ptr.
    template <typename T = GalleryControl> T* Make(const char* xml)
    {
        auto* gallery = new T;
        gallery->InitializeContentControl(Xml(xml), nullptr);
        return gallery;
    }
    // In the window with its real skin, laid out.
    template <typename T = GalleryControl> T* Show(const char* xml)
    {
        T* gallery = Make<T>(xml);
        // The same size as the window, so window coordinates in mouse and wheel events are gallery
        // coordinates too, and one page is 320 wide: contentX 320 means the second page.
        gallery->setSize({320, 400});
        gallery->setParentItem(window->contentItem());
        // The parent item only places the gallery in the scene; the QObject parent is what owns
        // it.
        gallery->setParent(window->contentItem());
        // QVERIFY returns without a value, so it cannot be used here. On a timeout the gallery is
        // returned as it is, and the callers check what they need.
        if (!QTest::qWaitFor([&] { return gallery->skin() && Scroller(gallery); })) return gallery;
        // Each test checks the pictures it expects; this only gives them time to appear.
        (void)QTest::qWaitFor(
            [&] { return Renderers(gallery).size() > 0 || gallery->dataProvider().isEmpty(); });
        return gallery;
    }
    // Null until the skin is there, hence the checks for null in Show() and in the tests.
    static QQuickItem* Scroller(GalleryControl* gallery)
    {
        return gallery->skinPart(QStringLiteral("scroller"));
    }
    // Live items of that type below the item, in the visual tree (the strip owns its pages).
    template <typename T> static QList<T*> Below(QQuickItem* item)
    {
        QList<T*> found;
        for (QQuickItem* child : item->childItems()) {
            // A match is searched as well, so nested items of the type are found too. The order is
            // depth first, a parent before its descendants.
            if (auto* t = qobject_cast<T*>(child)) found << t;
            found << Below<T>(child);
        }
        return found;
    }
    // A snapshot: the strip may delete pages later, so fetch the list again after anything that
    // changes them.
    static QList<GalleryControlItemRenderer*> Renderers(GalleryControl* gallery)
    {
        return Below<GalleryControlItemRenderer>(gallery);
    }
    // Sent to the window, which passes it on to the items under the point as it would a real
    // wheel. One notch is 120, in eighths of a degree. sendEvent() returns after delivery, so
    // callers may check the effect on the next line.
    void Wheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent e(at, window->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &e);
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        touchscreen = QTest::createTouchDevice();
        window = std::make_unique<QQuickWindow>();
        window->resize(320, 400);
        window->show();
        // Grabs, clicks and touches need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        GlobalSettings::DevelopmentImageServiceURL = Base;
    }
    void init()
    {
        loader = std::make_shared<FakeBitmapLoader>();
        // Only ids 1 to 4 have a picture; a test that wants another adds it itself. At 1000 x 500
        // each is larger than the 320 x 400 page and has to be scaled down to fit.
        for (int id = 1; id <= 4; ++id)
            loader->images.insert(QUrl(Base + "?id=" + QString::number(id)), Picture(1000, 500));
        Services::Instance().SetBitmapLoader(loader);
    }
    void cleanup()
    {
        // The galleries go while their loader is still in place, and only then are the services
        // reset. childItems() returns a copy of the list, so deleting the items does not disturb
        // the loop.
        qDeleteAll(window->contentItem()->childItems());
        Services::Instance().Reset();
    }
    void cleanupTestCase() { GlobalSettings::DevelopmentImageServiceURL.clear(); }

    // The second and third columns run in parallel: one address and one flag for each item
    // expected, in the order of the content.
    void items_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QList<bool>>("trusted");
        QTest::newRow("inactive skipped")
            << "<Gallery><Image id='1'/><Image id='2' active='false'/><Image id='3'/></Gallery>"
            << QStringList{Base + "?id=1", Base + "?id=3"} << QList<bool>{true, true};
        // The comparison is exact, with case: "False" and "0" both leave the picture in.
        QTest::newRow("only exactly false skips")
            << "<Gallery><Image id='1' active='False'/><Image id='2' active='0'/></Gallery>"
            << QStringList{Base + "?id=1", Base + "?id=2"} << QList<bool>{true, true};
        // The first image has both an id and an address, and the address wins, without trusted
        // access. The second goes to the image service, with its crop 1,2,3,4 appended as x, y,
        // width and height.
        QTest::newRow("address over id, not smoothed")
            << "<Gallery><Image id='1'>https://cams.test/a.jpg</Image><Image id='2' "
               "crop='1,2,3,4'/></Gallery>"
            << QStringList{"https://cams.test/a.jpg", Base + "?id=2&cropX=1&cropY=2&cropWidth=3&cropHeight=4"}
            << QList<bool>{false, true};
        // A crop alone names no picture, so only the image with id 4 remains.
        QTest::newRow("neither address nor id")
            << "<Gallery><Image/><Image crop='1,2,3,4'/><Image id='4'/></Gallery>"
            << QStringList{Base + "?id=4"} << QList<bool>{true};
        // The first three have a scheme other than http or https; the fourth has the right scheme
        // but no host. Only the last is kept.
        QTest::newRow("only web addresses")
            << "<Gallery><Image>file:///etc/passwd</Image><Image>javascript:alert(1)</Image>"
               "<Image>ftp://cams.test/a.jpg</Image><Image>http:nohost</Image><Image>http://cams.test/b.jpg</"
               "Image></Gallery>"
            << QStringList{"http://cams.test/b.jpg"} << QList<bool>{false};
    }
    void items()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, sources);
        QFETCH(QList<bool>, trusted);
        std::unique_ptr<GalleryControl> gallery(Make(xml.toUtf8().constData()));
        const QVariantList items = gallery->dataProvider();
        // Compared first, because a failure leaves the test here and the loop below indexes the
        // expected lists by the item's number.
        QCOMPARE(items.size(), sources.size());
        for (int i = 0; i < items.size(); ++i) {
            const QVariantMap item = items[i].toMap();
            QCOMPARE(item.value("imageSource").toString(), sources[i]);
            QCOMPARE(item.value("isTrustedAccess").toBool(), trusted[i]);
            QCOMPARE(item.value("reloadOnClick").toBool(), false);
        }
    }

    void webcamItemsReloadAndNoImagesMeansNoList()
    {
        std::unique_ptr<GalleryControl> cam(
            Make<WebcamGalleryControl>("<WebcamGallery><Image id='1'/></WebcamGallery>"));
        QCOMPARE(cam->dataProvider().first().toMap().value("reloadOnClick").toBool(), true);
        // An element that is not an image adds nothing, and then there is no list at all rather
        // than an empty one.
        std::unique_ptr<GalleryControl> empty(Make("<Gallery><Text/></Gallery>"));
        QVERIFY(!empty->HasDataProvider());
        // The flags of a full-height, landscape-capable screen without background picture.
        QVERIFY(cam->FitHeightToContainer() && !cam->AllowVerticalScroll() && cam->AllowAutoOrientation() &&
                !cam->AllowBackgroundImage());
    }

    void lockIsPerGalleryAndHeldWhileAnyPictureIsZoomed()
    {
        std::unique_ptr<GalleryControl> a(Make("<Gallery><Image id='1'/></Gallery>"));
        std::unique_ptr<GalleryControl> b(Make("<Gallery><Image id='1'/></Gallery>"));
        // Declared after the galleries, so it is destroyed before them and takes its renderers
        // along while their galleries still exist.
        QQuickItem frame;
        frame.setSize({320, 400});
        // Pages made by hand, without strip or skin, so that two pictures of one gallery can be
        // zoomed at the same time.
        auto makeRenderer = [&](GalleryControl* gallery) {
            auto* r = new GalleryControlItemRenderer(&frame);
            r->setSize({320, 400});
            r->setGallery(gallery);
            r->Image()->setSize({1000, 500}); // as if loaded
            return r;
        };
        auto* a1 = makeRenderer(a.get());
        auto* a2 = makeRenderer(a.get());
        auto* b1 = makeRenderer(b.get());
        QSignalSpy lockA(a.get(), &GalleryControl::disableScrollingChanged);
        a1->ZoomView()->zoomIn();
        a2->ZoomView()->zoomIn();
        QVERIFY(a->disableScrolling());
        QVERIFY(!b->disableScrolling());
        b1->ZoomView()->zoomIn();
        b1->ZoomView()->zoomReset(); // another gallery's picture springs back: A stays locked
        QVERIFY(a->disableScrolling());
        a1->ZoomView()->zoomReset();
        QVERIFY(a->disableScrolling()); // a2 is still zoomed
        // Deleted while still zoomed: the renderer has to give up its hold on the lock, or the
        // gallery would stay locked with no picture left to reset.
        delete a2;                      // its renderer goes with the page
        QVERIFY(!a->disableScrolling());
        // One signal when a1 locks and one when a2, the last holder, goes. Neither a2's zoom nor
        // a1's reset changed the state, so they announced nothing.
        QCOMPARE(lockA.count(), 2);
        a1->ZoomView()->zoomIn();
        QVERIFY(a->disableScrolling());
        // a1 was zoomed just above and not reset; resuming clears the lock all the same.
        a->ResumeControl();
        QVERIFY(!a->disableScrolling());
    }

    void stripSnapsLocksAndIgnoresTheWheel()
    {
        auto* gallery = Show("<Gallery><Image id='1'/><Image id='2'/><Image id='3'/></Gallery>");
        auto* strip = Scroller(gallery);
        QVERIFY(strip);
        QTRY_VERIFY(!Renderers(gallery).isEmpty());
        GalleryControlItemRenderer* first = Renderers(gallery).first();
        // The fitted scale and position depend on the picture's size, so they are checked only
        // once it is loaded.
        QTRY_COMPARE(first->imageStatus(), int(ImageControlBitmap::Ready));
        // The smaller of 320/1000 = 0.32 and 400/500 = 0.8. The picture is then 320 x 160, and
        // centring it in 400 leaves (400 - 160) / 2 = 120 above it.
        QCOMPARE(first->ZoomView()->scale(), 0.32);
        QCOMPARE(first->ZoomView()->y(), 120.0);

        // Wheel, sideways or up or down, over the strip: the strip stays.
        for (int i = 0; i < 5; ++i)
            Wheel({160, 200}, {-120, 0});
        // Time for a movement to show, if the wheel had started one.
        QTest::qWait(100);
        QCOMPARE(strip->property("contentX").toDouble(), 0.0);
        QCOMPARE(strip->property("moving").toBool(), false);

        // A swipe moves one page.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, {300, 200});
        // Small steps with pauses, as a hand moves, so that the strip recognises a drag. The whole
        // way is 280 of the page's 320.
        for (int x = 280; x >= 20; x -= 20)
            QTest::mouseMove(window.get(), {x, 200}, 10);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, {20, 200}, 10);
        QTRY_COMPARE(strip->property("currentIndex").toInt(), 1);
        // The strip must have come to rest before the next gesture, which would otherwise catch it
        // in mid-movement.
        QTRY_COMPARE(strip->property("moving").toBool(), false);
        // And with a finger, although the page takes touches for its pinch.
        QTest::touchEvent(window.get(), touchscreen).press(0, {300, 200});
        for (int x = 280; x >= 20; x -= 20) {
            QTest::qWait(10);
            // The temporary sequence sends its event when it is destroyed at the end of the
            // statement, so every step is an event of its own.
            QTest::touchEvent(window.get(), touchscreen).move(0, {x, 200});
        }
        QTest::touchEvent(window.get(), touchscreen).release(0, {20, 200});
        QTRY_COMPARE(strip->property("currentIndex").toInt(), 2);
        QTRY_COMPARE(strip->property("moving").toBool(), false);
        // The page's number beside the dots follows the page.
        QQuickItem* position = gallery->skinPart(QStringLiteral("pagePosition"));
        QVERIFY(position && position->isVisible());
        // The index counts from 0 and the text from 1: index 2 of three pages reads "3 / 3".
        QCOMPARE(position->childItems().first()->property("text").toString(), QStringLiteral("3 / 3"));
        // Back to the second page for what follows.
        strip->setProperty("currentIndex", 1);
        QTRY_COMPARE(strip->property("contentX").toDouble(), 320.0);

        // A zoomed picture locks the strip, and the wheel zooms the picture instead of moving it.
        Wheel({160, 200}, {0, 120});
        QVERIFY(gallery->disableScrolling());
        QCOMPARE(strip->property("interactive").toBool(), false);
        // One notch back undoes the one notch of zoom, which releases the lock.
        Wheel({160, 200}, {0, -120});
        QVERIFY(!gallery->disableScrolling());
        QCOMPARE(strip->property("interactive").toBool(), true);
        QCOMPARE(strip->property("contentX").toDouble(), 320.0);
    }

    // Pages and dots are made only near the view, however long the gallery: at most 20 dots, those
    // around the current page.
    void longGalleriesMakeOnlyWhatIsShown_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("page"); // shown
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("currentDot");
        QTest::newRow("20 pictures") << 20 << 19 << 20 << 19;
        // One picture more than there are dots: the dots stand for pages 1 to 20, so page 20 has
        // the last one, number 19.
        QTest::newRow("21 pictures") << 21 << 20 << 20 << 19;
        QTest::newRow("100,000 pictures, start") << 100000 << 0 << 20 << 0;
        // Away from both ends the current page has dot 10: the dots stand for pages 49990 to
        // 50009.
        QTest::newRow("100,000 pictures, middle") << 100000 << 50000 << 20 << 10;
    }
    void longGalleriesMakeOnlyWhatIsShown()
    {
        QFETCH(int, pictures);
        QFETCH(int, page);
        QFETCH(int, dots);
        QFETCH(int, currentDot);
        QByteArray xml = "<Gallery>";
        // The ids run from 1 to 7 and start again. Those above 4 have no picture in the loader,
        // which does not matter here: pages and dots are counted, not pictures.
        for (int i = 0; i < pictures; ++i)
            xml += "<Image id='" + QByteArray::number(1 + i % 7) + "'/>";
        xml += "</Gallery>";
        auto* gallery = Show(xml.constData());
        QQuickItem* strip = Scroller(gallery);
        QVERIFY(strip);
        // The strip must know all its pages before an index near the end can be set.
        QTRY_COMPARE(strip->property("count").toInt(), pictures);
        strip->setProperty("currentIndex", page);
        QTRY_COMPARE(strip->property("currentIndex").toInt(), page);
        QTRY_VERIFY(!Renderers(gallery).isEmpty());
        // The bound is the same for 20 pictures and for 100,000.
        QVERIFY2(Renderers(gallery).size() <= 4, qPrintable(QString::number(Renderers(gallery).size())));
        QQuickItem* row = gallery->skinPart(QStringLiteral("pageDots"));
        QVERIFY(row);
        QList<QQuickItem*> made;
        // Only children with a "current" property count as dots; the row may hold other items.
        for (QQuickItem* dot : row->childItems())
            if (dot->property("current").isValid()) made << dot;
        QCOMPARE(made.size(), dots);
        QTRY_VERIFY(made[currentDot]->property("current").toBool());
        // Exactly one: the check above would also pass if further dots were marked.
        QCOMPARE(std::count_if(made.begin(), made.end(),
                               [](QQuickItem* d) { return d->property("current").toBool(); }),
                 1);
        // Deleting it takes it out of the window's children, so cleanup() does not meet it again.
        delete gallery;
    }

    void unloadReleasesPicturesAndResumeGivesThemBack()
    {
        auto* gallery = Show("<Gallery><Image id='1'/><Image id='2'/></Gallery>");
        QTRY_VERIFY(!Renderers(gallery).isEmpty());
        QTRY_COMPARE(Renderers(gallery).first()->imageStatus(), int(ImageControlBitmap::Ready));
        // Zoomed before the unload, so that the test also shows the lock being released with the
        // page that held it.
        Renderers(gallery).first()->ZoomView()->zoomIn();
        QVERIFY(gallery->disableScrolling());

        // A QPointer turns null when its object is deleted, which tells a deleted picture from one
        // merely taken out of the visual tree.
        QList<QPointer<ImageControlBitmap>> pictures;
        for (GalleryControlItemRenderer* page : Renderers(gallery))
            pictures << page->Image();
        gallery->UnloadControl();
        QVERIFY(gallery->dataProvider().isEmpty());
        QTRY_COMPARE(Below<ImageControlBitmap>(gallery).size(), 0);
        // Gone, not merely out of the window.
        QTRY_VERIFY(std::all_of(pictures.begin(), pictures.end(), [](const auto& p) { return p.isNull(); }));
        QVERIFY(!gallery->disableScrolling());

        gallery->ResumeControl();
        QCOMPARE(gallery->dataProvider().size(), 2);
        QTRY_VERIFY(!Renderers(gallery).isEmpty());
        // Fetched anew, since the renderers from before the unload are gone.
        GalleryControlItemRenderer* again = Renderers(gallery).first();
        QTRY_COMPARE(again->imageStatus(), int(ImageControlBitmap::Ready));
        QVERIFY(!again->isZoomed());
        QVERIFY(!gallery->disableScrolling());
        QCOMPARE(Scroller(gallery)->property("interactive").toBool(), true);
    }

    void newItemResetsTheZoom()
    {
        QQuickItem frame;
        frame.setSize({320, 400});
        GalleryControlItemRenderer renderer(&frame);
        renderer.setSize({320, 400});
        renderer.setItem(QVariantMap{{"imageSource", Base + "?id=1"}, {"isTrustedAccess", true}});
        QTRY_COMPARE(renderer.imageStatus(), int(ImageControlBitmap::Ready));
        QVERIFY(renderer.Image()->smooth());
        renderer.ZoomView()->zoomIn();
        QVERIFY(renderer.isZoomed());
        renderer.setItem(QVariantMap{{"imageSource", "http://cams.test/x.png"}, {"isTrustedAccess", false}});
        // Checked without waiting: the reset comes with the new item, not with its picture, which
        // the loader does not even have.
        QVERIFY(!renderer.isZoomed());
        QVERIFY(!renderer.Image()->smooth());
    }

    // A webcam picture that cannot be had again says so; the last picture stays.
    void webcamReloadThatFailsSaysSo()
    {
        QQuickItem frame;
        frame.setSize({320, 400});
        GalleryControlItemRenderer renderer(&frame);
        renderer.setSize({320, 400});
        loader->images.insert(QUrl(Base + "?id=5"), Picture(40, 20));
        renderer.setItem(QVariantMap{{"imageSource", Base + "?id=5"}, {"reloadOnClick", true}});
        QTRY_COMPARE(renderer.imageStatus(), int(ImageControlBitmap::Ready));
        QVERIFY(renderer.reloadHint().isEmpty());
        // Taken away only after the first load, so the reload is what fails.
        loader->images.remove(QUrl(Base + "?id=5"));
        renderer.activate();
        // No waiting here: the hint is set within activate(), before the loader's answer is
        // handled.
        QCOMPARE(renderer.reloadHint(), BuiltInText(GalleryControlItemRenderer::RELOADING_KEY));
        QTRY_COMPARE(renderer.reloadHint(), BuiltInText(GalleryControlItemRenderer::RELOAD_FAILED_KEY));
        QVERIFY(renderer.hasImage());
    }

    void webcamTapReachesTheServer_data()
    {
        QTest::addColumn<bool>("webcam");
        QTest::newRow("webcam gallery") << true;
        QTest::newRow("gallery") << false;
    }
    void webcamTapReachesTheServer()
    {
        QFETCH(bool, webcam);
        Services::Instance().Reset(); // the real loader, with the app's disk cache
        QTemporaryDir cacheDir;
        // Declared after the cache folder, so the manager and the cache it owns are destroyed
        // before the folder is removed.
        QNetworkAccessManager network;
        auto* cache = new QNetworkDiskCache(&network);
        cache->setCacheDirectory(cacheDir.path());
        network.setCache(cache);
        Services::Instance().SetNetworkAccessManager(&network);
        ChangingPictureServer server;
        const QByteArray xml = (webcam ? "<WebcamGallery><Image>" : "<Gallery><Image>") +
                               server.Url().toUtf8() +
                               (webcam ? "</Image></WebcamGallery>" : "</Image></Gallery>");
        GalleryControl* gallery =
            webcam ? Show<WebcamGalleryControl>(xml.constData()) : Show(xml.constData());
        QTRY_VERIFY(!Renderers(gallery).isEmpty());
        GalleryControlItemRenderer* page = Renderers(gallery).first();
        QTRY_COMPARE(page->imageStatus(), int(ImageControlBitmap::Ready));
        QCOMPARE(server.requests, 1);
        // Keeps the old pixels, even after the control has taken a new picture.
        const QImage before = page->Image()->Image();

        QTest::mouseClick(window.get(), Qt::LeftButton, {}, {160, 200});
        if (webcam) {
            // The guest sees that the tap was taken, and then that the picture is new.
            QCOMPARE(page->reloadHint(), BuiltInText(GalleryControlItemRenderer::RELOADING_KEY));
            QTRY_COMPARE(server.requests, 2);
            // The server counts a request before its picture has arrived, so the picture is waited
            // for separately.
            QTRY_VERIFY(page->Image()->Image() != before);
            QCOMPARE(page->imageStatus(), int(ImageControlBitmap::Ready));
            QCOMPARE(page->reloadHint(), BuiltInText(GalleryControlItemRenderer::RELOADED_KEY));
            QQuickItem* hint = page->findChild<QQuickItem*>(QStringLiteral("reloadHint"));
            QVERIFY(hint && hint->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(page->reloadHint().isEmpty(), 5000);
            QVERIFY(!hint->isVisible());
        } else {
            // Nothing should happen, so there is nothing to wait for; the pause gives an unwanted
            // request time to arrive.
            QTest::qWait(50);
            QCOMPARE(server.requests, 1);
        }
        // A tap that ends a drag reloads nothing.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, {160, 200});
        // Downwards by 60, across the direction in which the strip moves, so the press is not
        // simply taken over by a swipe to another page.
        QTest::mouseMove(window.get(), {160, 260}, 10);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, {160, 260}, 10);
        QTest::qWait(50);
        QCOMPARE(server.requests, webcam ? 2 : 1);
        delete gallery;
        // The manager is a local variable, so Services must let go of it before it is destroyed;
        // the gallery, whose pictures load through it, is deleted first.
        Services::Instance().SetNetworkAccessManager(nullptr);
    }
};

// Makes the application object and runs the private slots. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
