// Splash screens (scale modes, iOS image choice and placement), the error screen's forms and
// events, and the orientation rules.
#include "App/ErrorStartupScreen.h"
#include "App/OrientationPolicy.h"
#include "App/Splash/DefaultSplashScreen.h"
#include "App/Splash/IPhoneSplash.h"
#include "App/ViewerAppBase.h"
#include "AppTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavlo;
using namespace Tavlo::App;
using namespace AppTest;

// Test-table columns carry their values through Qt's meta-type system, so the two enums are
// declared to it here. The macro has to stand at global scope, outside any namespace, which is why
// the names are written out in full.
Q_DECLARE_METATYPE(Tavlo::App::ScreenOrientation)
Q_DECLARE_METATYPE(Tavlo::App::DeviceOrientation)

namespace {
QImage image(int w, int h)
{
    // A QImage made from a size starts with undefined pixels, so the fill is what gives it known
    // content. The placement tests read only its size.
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::darkCyan);
    return i;
}

// An app whose build values the test sets; it never reaches the stage's frame hook by itself.
class StageApp : public ViewerAppBase
{
public:
    // Sets the id but does not call Construct() itself, so the tests can build the object on the
    // stack and attach a stage by hand.
    StageApp() { _AppId = 245; }
};
} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every row, and
// a slot ending in _data fills the table for the slot of the same name. The screens are mostly
// driven directly on the content item of a window that is never shown. Device facts come from the
// fakes, so a row must set them before it builds the object that reads them.
class TestStartupScreens : public QObject
{
    Q_OBJECT
    Fakes _Fakes;
    // Parent of the screens that the tests build on the stack. Those are gone when the test
    // function returns, before cleanup() destroys the window, so nothing is deleted twice.
    std::unique_ptr<QQuickWindow> _Window;

private slots:
    void init()
    {
        ResetWorld();
        // Fresh fakes for each row keep a resolution or runtime set by one row from reaching the
        // next.
        _Fakes = Fakes();
        _Fakes.Install();
        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(480, 800);
        // A window that is not shown need not have passed its size on to the content item, so the
        // stage size is set explicitly. The placement figures below depend on 480 x 800.
        _Window->contentItem()->setSize({480, 800});
    }
    void cleanup()
    {
        _Window.reset();
        Services::Instance().Reset();
        // The OS name is global state that the error screen tests change, so it is put back here,
        // where it also happens after a failed check.
        Util::GlobalSettings::SetDeviceOS(QString());
    }

    // Letterbox takes the smaller of the two ratios, 480/320 = 1.5 and 800/480 = 1.67. That gives
    // 480 x 720 and leaves 80 units of height, 40 above and 40 below.
    void defaultSplashScaleModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QRectF>("placed");
        // A 320 x 480 image on a 480 x 800 stage.
        QTest::newRow("letterbox") << "letterbox" << QRectF(0, 40, 480, 720);
        // Zoom takes the larger ratio, 800/480, so the picture is about 533.3 wide and starts at x
        // = -26.7, cut equally at both sides.
        QTest::newRow("zoom") << "zoom" << QRectF((480 - 320 * 800.0 / 480) / 2, 0, 320 * 800.0 / 480, 800);
        QTest::newRow("stretch") << "stretch" << QRectF(0, 0, 480, 800);
        QTest::newRow("none") << "none" << QRectF(80, 160, 320, 480);
        // A mode the screen does not know is placed like "none": unscaled and centred, with (480 -
        // 320) / 2 = 80 and (800 - 480) / 2 = 160.
        QTest::newRow("unknown mode") << "tile" << QRectF(80, 160, 320, 480);
    }
    void defaultSplashScaleModes()
    {
        QFETCH(QString, mode);
        QFETCH(QRectF, placed);
        DefaultSplashScreen splash(_Window->contentItem());
        // The constructor alone registers the screen as the instance, before initialize() has run.
        QCOMPARE(DefaultSplashScreen::Instance(), &splash);
        splash.initialize(SplashInfo{image(320, 480), mode, [] { return 240; }}, _Window->contentItem());
        QQuickItem* picture = splash.splashImage();
        QVERIFY(picture);
        QCOMPARE(QRectF(picture->position(), picture->size()), placed);
        // This stays the width of the source image whatever the mode does. In the letterbox row
        // the picture is drawn 480 wide and the value is still 320.
        QCOMPARE(splash.splashImageWidth(), 320.0);
        QVERIFY(picture->z() < 0); // beneath the screen's other children

        // The stage turns: the image is fitted again.
        _Window->contentItem()->setSize({800, 480});
        // On 800 x 480 the ratios are 2.5 and 1, so letterbox keeps the picture at 320 x 480 and
        // centres it at x = 240.
        if (mode == u"letterbox")
            QCOMPARE(QRectF(picture->position(), picture->size()), QRectF(400 - 160, 0, 320, 480));
        QSignalSpy done(&splash, &DefaultSplashScreen::completed);
        splash.CloseSplashScreen();
        // Closing reports completion within the call, so the count is read without waiting. The
        // instance is cleared by then too, although the object itself still lives on the stack.
        QCOMPARE(done.count(), 1);
        QVERIFY(!DefaultSplashScreen::Instance());
    }

    // Checks rendered pixels rather than item geometry, so it also catches a picture that has the
    // right rectangle but is painted wrongly. The two colours show that it is neither mirrored nor
    // shifted.
    void splashDrawsItsPictureFitted()
    {
        // Left half red, right half blue; drawn letterboxed, then again after the stage turns.
        QImage halves(320, 480, QImage::Format_RGB32);
        halves.fill(Qt::red);
        for (int y = 0; y < halves.height(); ++y)
            for (int x = halves.width() / 2; x < halves.width(); ++x)
                halves.setPixel(x, y, qRgb(0, 0, 255));
        // The window colour shows through where the picture does not reach, which makes the bars
        // recognisable.
        _Window->setColor(Qt::white);
        DefaultSplashScreen splash(_Window->contentItem());
        splash.initialize(SplashInfo{halves, QStringLiteral("letterbox"), [] { return 240; }},
                          _Window->contentItem());
        _Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_Window.get()));
        auto colourAt = [this](int x, int y) {
            const QImage shot = _Window->grabWindow();
            // The grabbed image is in device pixels while the test speaks in window units. At a
            // ratio of 2 the point (20, 400) is read at (40, 800).
            const double ratio = shot.width() / double(_Window->width());
            return QColor(shot.pixel(int(x * ratio), int(y * ratio)));
        };
        // The picture covers y from 40 to 760 with its colour border at x = 240, so the first two
        // points lie well inside the halves and y = 20 lies in the upper bar.
        QCOMPARE(colourAt(20, 400), QColor(Qt::red));
        QCOMPARE(colourAt(460, 400), QColor(Qt::blue));
        QCOMPARE(colourAt(240, 20), QColor(Qt::white)); // the bar above the picture

        _Window->resize(800, 480);
        _Window->contentItem()->setSize({800, 480});
        // After the turn the picture spans x from 240 to 560 with its border at 400. The points
        // 260 and 540 are just inside its outer edges, and 100 is in the left bar.
        QCOMPARE(colourAt(260, 240), QColor(Qt::red));
        QCOMPARE(colourAt(540, 240), QColor(Qt::blue));
        QCOMPARE(colourAt(100, 240), QColor(Qt::white)); // the bar beside it
    }

    // Two ways to have no picture: no settings at all, and settings whose image is null. In both,
    // splashImage() has to stay null rather than return an empty item, so callers must check it.
    void splashWithoutBuildSettingsStaysEmpty()
    {
        DefaultSplashScreen splash(_Window->contentItem());
        splash.initialize(std::nullopt, _Window->contentItem());
        QVERIFY(!splash.splashImage());
        DefaultSplashScreen noImage(_Window->contentItem());
        noImage.initialize(SplashInfo{QImage(), QStringLiteral("zoom"), {}}, _Window->contentItem());
        QVERIFY(!noImage.splashImage());
    }

    void iphoneSplashImageAndPlacement_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("high");
        QTest::newRow("960 high") << 960 << true;
        QTest::newRow("480 high") << 480 << false;
    }
    void iphoneSplashImageAndPlacement()
    {
        QFETCH(int, screenHeight);
        QFETCH(bool, high);
        // Gives a 2:3 screen, 640 x 960 or 320 x 480. It is set before the splash is built because
        // the choice of image follows the device's resolution and not the 480 x 800 stage.
        _Fakes.device->resolution = QSize(screenHeight * 2 / 3, screenHeight);
        IPhoneSplash splash(_Window->contentItem());
        // Both candidates must be in place before initialize(), which picks one. The SplashInfo
        // passed there is default-made, so the picture can only come from these two.
        splash.SplashImageLow = image(320, 480);
        splash.SplashImageHigh = image(640, 960);
        splash.initialize(SplashInfo{}, _Window->contentItem());
        QQuickItem* picture = splash.splashImage();
        QVERIFY(picture);
        QCOMPARE(picture->size(), high ? QSizeF(640, 960) : QSizeF(320, 480));
        // At first the picture sits at the top left even though its height differs from the
        // stage's 800. Only a resize moves it to the bottom edge.
        QCOMPARE(picture->position(), QPointF(0, 0));
        // A later resize puts its bottom on the stage's bottom, unscaled.
        _Window->contentItem()->setHeight(600);
        // The high image gets y = 600 - 960 = -360 and loses its top, while the low one gets y =
        // 600 - 480 = 120.
        QCOMPARE(picture->y(), 600.0 - picture->height());
        QCOMPARE(picture->x(), 0.0);
        QCOMPARE(picture->size(), high ? QSizeF(640, 960) : QSizeF(320, 480));
    }

    // Only "OldVersion" selects the update form; a code such as "Maintenance" falls back to the
    // connection form. The iPhone states offer no Exit button.
    void errorScreenForms_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("message");
        const QString retry = QStringLiteral("Verbindung ist fehlgeschlagen. Anfrage wiederholen?");
        const QString old = QStringLiteral("Ein Update ist verfügbar.");
        QTest::newRow("android service error")
            << "Android 4.1"
            << "ServiceError"
            << "connectionFail" << QStringList{"btnRetry", "btnExit"} << retry;
        QTest::newRow("android other code")
            << "Android 4.1"
            << "Maintenance"
            << "connectionFail" << QStringList{"btnRetry", "btnExit"} << retry;
        QTest::newRow("iphone service error") << "iPhone OS 5"
                                              << "ServiceError"
                                              << "connectionFail_iphone" << QStringList{"btnRetry"} << retry;
        QTest::newRow("android old version") << "Android 4.1"
                                             << "OldVersion"
                                             << "oldVersion" << QStringList{"btnUpdate"} << old;
        QTest::newRow("iphone old version") << "iPhone OS 5"
                                            << "OldVersion"
                                            << "oldVersion_iphone" << QStringList{"btnUpdate"} << old;
    }
    void errorScreenForms()
    {
        QFETCH(QString, os);
        QFETCH(QString, code);
        QFETCH(QString, state);
        QFETCH(QStringList, buttons);
        QFETCH(QString, message);
        // The OS decides between the plain and the _iphone state, so it is set before the screen
        // is constructed.
        Util::GlobalSettings::SetDeviceOS(os);
        ErrorStartupScreen screen(code, _Window->contentItem());
        screen.setSize({480, 800});
        // The parts are looked up only after createSkin(), which builds them.
        screen.createSkin();
        QCOMPARE(screen.skinState(), state);
        QCOMPARE(screen.skinPart(QStringLiteral("labelMessage"))->property("text").toString(), message);
        // Visible buttons, in their order on screen.
        QStringList shown;
        QList<QQuickItem*> items;
        for (const char* name : {"btnRetry", "btnExit", "btnUpdate"})
            if (QQuickItem* b = screen.skinPart(QString::fromLatin1(name)); b && b->isVisible()) items << b;
        // The candidates are gathered in a fixed order, so sorting by x is what makes the
        // comparison check the left-to-right layout and not just the set of visible buttons.
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
        for (QQuickItem* b : items)
            shown << b->objectName();
        QCOMPARE(shown, buttons);
        // Holds in the old-version rows too: the state hides the Retry button but does not remove
        // it, so skinPart() still finds it there.
        QCOMPARE(screen.skinPart(QStringLiteral("btnRetry"))->property("label").toString(),
                 QStringLiteral("Wiederholen"));
    }

    void errorScreenEventsAndCodeChange()
    {
        Util::GlobalSettings::SetDeviceOS(QStringLiteral("Android 4.1"));
        ErrorStartupScreen screen(QStringLiteral("ServiceError"), _Window->contentItem());
        screen.createSkin();
        QSignalSpy retry(&screen, &ErrorStartupScreen::retryConnection);
        QSignalSpy store(&screen, &ErrorStartupScreen::navigateToStore);
        QSignalSpy exit(&screen, &ErrorStartupScreen::exitApp);
        qobject_cast<Viewer::MessageBoxButton*>(screen.skinPart(QStringLiteral("btnRetry")))->click();
        qobject_cast<Viewer::MessageBoxButton*>(screen.skinPart(QStringLiteral("btnExit")))->click();
        QCOMPARE(retry.count(), 1);
        QCOMPARE(exit.count(), 1);
        // Changing the code after the skin exists has to switch state and buttons at once, without
        // another createSkin().
        screen.setErrorCode(QStringLiteral("OldVersion"));
        QCOMPARE(screen.skinState(), QStringLiteral("oldVersion"));
        QVERIFY(!screen.skinPart(QStringLiteral("btnRetry"))->isVisible());
        qobject_cast<Viewer::MessageBoxButton*>(screen.skinPart(QStringLiteral("btnUpdate")))->click();
        QCOMPARE(store.count(), 1);
        // Still 1 from the earlier click, so Update raises only its own signal.
        QCOMPARE(retry.count(), 1);
    }

    // The picture turns against the device: a device turned left needs the screen turned right.
    // The "left" column is the "natural" one moved a further quarter to the left, so upside down
    // becomes rotated right. Lying flat gives Unknown whatever the second argument is.
    void deviceToScreenMapping_data()
    {
        QTest::addColumn<DeviceOrientation>("device");
        QTest::addColumn<ScreenOrientation>("natural");
        QTest::addColumn<ScreenOrientation>("left");
        using D = DeviceOrientation;
        using S = ScreenOrientation;
        QTest::newRow("natural") << D::Default << S::Default << S::RotatedLeft;
        QTest::newRow("rotated left") << D::RotatedLeft << S::RotatedRight << S::Default;
        QTest::newRow("upside down") << D::UpsideDown << S::UpsideDown << S::RotatedRight;
        QTest::newRow("rotated right") << D::RotatedRight << S::RotatedLeft << S::UpsideDown;
        QTest::newRow("face up") << D::FaceUp << S::Unknown << S::Unknown;
        QTest::newRow("face down") << D::FaceDown << S::Unknown << S::Unknown;
        QTest::newRow("unknown") << D::Unknown << S::Unknown << S::Unknown;
    }
    void deviceToScreenMapping()
    {
        QFETCH(DeviceOrientation, device);
        QFETCH(ScreenOrientation, natural);
        QFETCH(ScreenOrientation, left);
        QCOMPARE(OrientationPolicy::ConvertDeviceOrientationToScreenOrientation(device,
                                                                                ScreenOrientation::Default),
                 natural);
        QCOMPARE(OrientationPolicy::ConvertDeviceOrientationToScreenOrientation(
                     device, ScreenOrientation::RotatedLeft),
                 left);
    }

    // The answer depends on the shape the stage has in its natural position. A wide stage that is
    // already turned a quarter is tall by nature, so its portrait is Default; a tall one turned a
    // quarter is wide by nature, so its portrait is RotatedLeft. Upside down does not change the
    // shape.
    void portraitOrientation_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<ScreenOrientation>("stage");
        QTest::addColumn<ScreenOrientation>("portrait");
        using S = ScreenOrientation;
        QTest::newRow("tall natural") << false << S::Default << S::Default;
        QTest::newRow("wide natural") << true << S::Default << S::RotatedLeft;
        QTest::newRow("wide upside down") << true << S::UpsideDown << S::RotatedLeft;
        QTest::newRow("tall rotated right") << false << S::RotatedRight << S::RotatedLeft;
        QTest::newRow("wide rotated left") << true << S::RotatedLeft << S::Default;
    }
    void portraitOrientation()
    {
        QFETCH(bool, wide);
        QFETCH(ScreenOrientation, stage);
        QFETCH(ScreenOrientation, portrait);
        QCOMPARE(OrientationPolicy::PortraitOrientation(wide, stage), portrait);
    }

    // The frame hook on a desktop: a view that may not turn is turned back on the next frame; one
    // that may follows the device.
    void orientationPolicyOnFrames()
    {
        StageApp app;
        QVERIFY(app.HasFrameHook());
        auto* stage = new Stage(_Window->contentItem(), &app, &app);
        app.SetStage(stage);
        app.setParentItem(_Window->contentItem());
        // The stage is 480 x 800 in its natural position, so portrait means no turn.
        QCOMPARE(app.portraitOrientation(), ScreenOrientation::Default);

        stage->SetOrientation(ScreenOrientation::RotatedLeft); // the stage turned by itself
        // A quarter turn swaps the application's sides and rotates it by 90 degrees. Nothing is
        // corrected until a frame is run, and the test calls the frame hook by hand to control
        // that moment.
        QCOMPARE(app.size(), QSizeF(800, 480));
        QCOMPARE(app.rotation(), 90.0);
        app.onEnterFrame();
        QCOMPARE(stage->Orientation(), ScreenOrientation::Default);
        QCOMPARE(app.size(), QSizeF(480, 800));

        app.SetAllowLandscape(true);
        // A device rotated right maps to a screen rotated left, the same pairing as in the mapping
        // table.
        stage->TurnDevice(); // natural -> rotated right
        app.onEnterFrame();
        QCOMPARE(stage->Orientation(), ScreenOrientation::RotatedLeft);
        QCOMPARE(app.rotation(), 90.0);
        stage->SetDeviceOrientation(DeviceOrientation::FaceUp); // not determined: stays
        app.onEnterFrame();
        QCOMPARE(stage->Orientation(), ScreenOrientation::RotatedLeft);
        // Taking the permission away does not turn the stage by itself. The next frame brings it
        // back to portrait, although the device is still reported face up.
        app.SetAllowLandscape(false);
        app.onEnterFrame();
        QCOMPARE(stage->Orientation(), ScreenOrientation::Default);
        QCOMPARE(app.rotation(), 0.0);
    }

    void noFrameHookOnPhones_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("hook");
        QTest::newRow("ios") << "IOS 5.1" << false;
        QTest::newRow("android") << "AND 4.1" << false;
        QTest::newRow("desktop") << "DEB 6.4.2" << true;
    }
    void noFrameHookOnPhones()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, hook);
        // The runtime text is the only thing the rows vary, and it must be set before the
        // application is built for the hook decision to see it.
        _Fakes.device->runtime = runtime;
        StageApp app;
        QCOMPARE(app.HasFrameHook(), hook);
    }
};

QTEST_MAIN(TestStartupScreens)
#include "tst_startupscreens.moc"
