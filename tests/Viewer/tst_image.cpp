// Pictures: the address asked of the image service for a table of sizes, scale factors and crops;
// the one retry; the coding-style error; the animated image's cross-fade order under a driven
// animation clock; and the disk cache, which keeps a picture once seen and asks the image service
// again before each use (loopback servers).
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Core/Platform/NetworkDiskCache.h"
#include "Core/Platform/Services.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Controls/Image/AnimatedImageControl.h"
#include "Viewer/Controls/Image/ImageControl.h"

#include <QAnimationDriver>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::Core::Platform::BitmapRequest;
using Tavlo::Core::Platform::FakeBitmapLoader;
using Tavlo::Core::Platform::NetworkDiskCache;
using Tavlo::Core::Platform::Services;
using Tavlo::Util::GlobalSettings;
using Tavlo::Util::ServiceImageData;

namespace {
// Installed as the image service address in initTestCase. The expected addresses are built from
// it, and the fake loader's pictures are stored under the same text, so the order of the query
// parameters matters.
const QString Base = QStringLiteral("http://images.test/Image.ashx");

// Stands in for the running app. Both factors return the same field, so a test sets the scale in
// one place, and it must do so before the image makes its request.
struct ScaledApp : Tavlo::Util::IScalingViewerApplication
{
    double scale = 1;
    double viewerScaleFactor() const override { return scale; }
    double scaleFactor() const override { return scale; }
    double applicationWidth() const override { return 480; }
    double applicationHeight() const override { return 800; }
};

// Animations advance only when the test says so.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    qint64 now = 0;
    qint64 elapsed() const override { return now; }
    // The clock is moved before advance, because advance reads elapsed to find out how far the
    // running animations have come. Time adds up over calls: Step(500) and Step(600) take a fade
    // to 1100 ms.
    void Step(qint64 ms)
    {
        now += ms;
        advance();
    }
};

// A loopback image service: a PNG of `colour` with an ETag made from its bytes, a 304 when the
// client's If-None-Match is that tag, and the caching headers of a service that allows a day.
class TaggedPictureServer : public QTcpServer
{
public:
    QColor colour = Qt::red;
    QList<int> statuses;
    QList<QByteArray> conditions; // the If-None-Match of each request
    TaggedPictureServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    if (!head.contains("\r\n\r\n")) return;
                    QByteArray condition;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("if-none-match:")) condition = line.mid(14).trimmed();
                    conditions << condition;
                    QImage image(8, 8, QImage::Format_RGB32);
                    image.fill(colour);
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    const QByteArray etag =
                        '"' + QCryptographicHash::hash(png, QCryptographicHash::Sha1).toHex().left(24) + '"';
                    const bool same = condition == etag;
                    statuses << (same ? 304 : 200);
                    const QByteArray body = same ? QByteArray() : png;
                    socket->write(QByteArray(same ? "HTTP/1.1 304 Not Modified" : "HTTP/1.1 200 OK") +
                                  "\r\nContent-Type: image/png\r\nETag: " + etag +
                                  "\r\nCache-Control: public, max-age=86400\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

// The picture the real loader delivers for url (null on a failure).
QImage LoadedPicture(const QUrl& url)
{
    QObject owner;
    auto* request = Services::Instance().BitmapLoader().Load(url, &owner);
    QImage image;
    bool done = false;
    QObject::connect(request, &BitmapRequest::completed, [&](const QImage& i) {
        image = i;
        done = true;
    });
    QObject::connect(request, &BitmapRequest::failed, [&] { done = true; });
    QTest::qWaitFor([&] { return done; }, 5000);
    return image;
}

QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class ImageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // This window is not shown by initTestCase. Controls still complete their creation in it, and
    // grabWindow can render it for the pixel test.
    std::unique_ptr<QQuickWindow> window;
    std::shared_ptr<FakeBitmapLoader> loader;
    // Registered by address in initTestCase, so it has to stay alive until cleanupTestCase takes
    // it out again.
    ScaledApp app;

    // An image control of that size in the window; creation completes when it enters the scene.
    ImageControl* Place(ImageControl* image, double width, double height)
    {
        // The size comes before the parent item: entering the scene completes creation, and the
        // address is made from the size known by then. setParent adds ownership, which the visual
        // parent doesn't give.
        image->setSize({width, height});
        image->setParentItem(window->contentItem());
        image->setParent(window->contentItem());
        return image;
    }

    static ImageControlBitmap* Bitmap(ImageControl* image)
    {
        return qobject_cast<ImageControlBitmap*>(image->skinPart(QStringLiteral("image")));
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
        GlobalSettings::SetApplication(&app);
        GlobalSettings::DevelopmentImageServiceURL = Base;
    }
    void init()
    {
        loader = std::make_shared<FakeBitmapLoader>();
        Services::Instance().SetBitmapLoader(loader);
        // Several tests change the scale, and the object is shared, so each test starts again from
        // 1.
        app.scale = 1;
    }
    void cleanup()
    {
        // The list is a copy, so deleting items that remove themselves from the window is fine.
        // They go before the services they use are reset.
        qDeleteAll(window->contentItem()->childItems());
        Services::Instance().Reset();
    }
    void cleanupTestCase()
    {
        GlobalSettings::SetApplication(nullptr);
        GlobalSettings::DevelopmentImageServiceURL.clear();
    }

    // Each row gives an element, its size in layout units and the app's scale, then the address
    // that should be asked for and the scale at which the answer should be drawn, normally 1 /
    // scale.
    void requestedAddress_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("drawScale");

        // 320 * 1.6 = 512 pixels are asked for and drawn at 1 / 1.6 = 0.625, which gives 320 units
        // again. An unset height is sent as 0 and not left out.
        QTest::newRow("width times scale, rounded down")
            << "<Image id='7'/>" << 320.0 << 0.0 << 1.6 << Base + "?id=7&height=0&width=512" << 0.625;
        // 333 * 1.5 = 499.5 becomes 499 and 101 * 1.5 = 151.5 becomes 151. The drawing scale stays
        // 1 / 1.5 and is not adjusted for the lost half pixel.
        QTest::newRow("both sides rounded down")
            << "<Image id='7'/>" << 333.0 << 101.0 << 1.5 << Base + "?id=7&height=151&width=499" << 1 / 1.5;
        QTest::newRow("scale 1") << "<Image id='7'/>" << 480.0 << 60.0 << 1.0
                                 << Base + "?id=7&height=60&width=480" << 1.0;
        // The crop values are sent as written, not multiplied by the scale; only the size is: 400
        // * 1.2 = 480.
        QTest::newRow("crop kept before the size")
            << "<Image id='17' crop='0,10,200,100'/>" << 400.0 << 0.0 << 1.2
            << Base + "?id=17&cropX=0&cropY=10&cropWidth=200&cropHeight=100&height=0&width=480" << 1 / 1.2;
        // A crop of width 0 drops all four crop parameters, and the picture is asked for whole at
        // 100 * 2 by 50 * 2.
        QTest::newRow("invalid crop is left out") << "<Image id='17' crop='0,10,0,100'/>" << 100.0 << 50.0
                                                  << 2.0 << Base + "?id=17&height=100&width=200" << 0.5;
        // The text wins over the id. No size is added, so the picture comes in its own pixels and
        // is drawn at 1 although the app's scale is 1.6.
        QTest::newRow("complete address unchanged, at scale 1")
            << "<Image id='7'>http://elsewhere.test/p.png?a=1</Image>" << 320.0 << 0.0 << 1.6
            << "http://elsewhere.test/p.png?a=1" << 1.0;
    }
    void requestedAddress()
    {
        QFETCH(QString, element);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, scale);
        QFETCH(QString, expected);
        QFETCH(double, drawScale);
        app.scale = scale;
        // The request stays unanswered, so just the address and the state before loading are seen,
        // with no retry mixed in.
        loader->answerAutomatically = false;
        auto* image = new ImageControl;
        image->InitializeContentControl(XmlElement::Parse(element), nullptr);
        // Connected before the image is placed, because entering the window is what sets off the
        // loading.
        QSignalSpy start(image, &ImageControl::loadImageStart);
        Place(image, width, height);
        QTRY_COMPARE(loader->requested.size(), 1);
        QCOMPARE(loader->requested.first().toString(), expected);
        QCOMPARE(image->ImageURL(), expected);
        QCOMPARE(start.count(), 1);
        // The bitmap and its drawing scale are there as soon as the request is made, before an
        // answer arrives. The comparison is approximate because values such as 1 / 1.2 have no
        // exact binary form.
        QVERIFY(image->Bitmap());
        QVERIFY(qFuzzyCompare(image->Bitmap()->imageScale(), drawScale));
    }

    void withoutSizeOrPicture()
    {
        app.scale = 1.5;
        loader->answerAutomatically = false;
        auto* unsized = new ImageControl;
        unsized->SetImageData(ServiceImageData(9));
        // With sizing off the address has neither width nor height, although the image has a size
        // and the scale is 1.5.
        unsized->SetSizeImage(false);
        Place(unsized, 300, 200);
        QTRY_COMPARE(loader->requested.size(), 1);
        QCOMPARE(loader->requested.first().toString(), Base + "?id=9");

        // Neither text nor id: nothing is loaded and nothing is announced.
        auto* empty = new ImageControl;
        empty->InitializeContentControl(Xml("<Image crop='1,2,3,4'/>"), nullptr);
        QSignalSpy start(empty, &ImageControl::loadImageStart);
        Place(empty, 300, 200);
        QTRY_VERIFY(empty->isCreationComplete());
        QTest::qWait(20);
        QCOMPARE(start.count(), 0);
        // Still the one request of the unsized image above.
        QCOMPARE(loader->requested.size(), 1);
    }

    // One row for each kind of address that isn't a web address: another scheme, no scheme at all,
    // and the app's own resources.
    void onlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("relative path") << "../secret.png";
        QTest::newRow("resource") << "qrc:/qt/qml/Tavlo/Viewer/ImageControlSkin.qml";
    }
    void onlyWebAddresses()
    {
        // Content may name any address; nothing but the web is fetched.
        QFETCH(QString, url);
        auto* image = new ImageControl;
        image->InitializeContentControl(XmlElement::Parse(QStringLiteral("<Image>%1</Image>").arg(url)),
                                        nullptr);
        QSignalSpy failed(image, &ImageControl::loadImageFailed);
        Place(image, 100, 100);
        // The refusal is reported through the failure signal, once, so a listener isn't left
        // waiting. The loader is never asked, neither at first nor by a retry.
        QTRY_COMPARE(failed.count(), 1);
        QTest::qWait(20);
        QCOMPARE(loader->requested.size(), 0);
    }

    void notLaidOutYet()
    {
        // Created before the layout gives it a width: the request waits for the first size
        // instead of fetching the picture at full size, and a later resize changes nothing.
        app.scale = 2;
        loader->answerAutomatically = false;
        auto* image = new ImageControl;
        image->SetImageData(ServiceImageData(3));
        Place(image, 0, 0);
        QTRY_VERIFY(image->isCreationComplete());
        QCOMPARE(loader->requested.size(), 0);
        // The first width releases the request: 240 * 2 = 480.
        image->setWidth(240);
        QTRY_COMPARE(loader->requested.size(), 1);
        QCOMPARE(loader->requested.first().toString(), Base + "?id=3&height=0&width=480");
        // At the new width the address would ask for 100 * 2 = 200 pixels. The reload still asks
        // for 480, since the address is fixed by the first size.
        image->setWidth(100);
        image->ReloadImage();
        QTRY_COMPARE(loader->requested.size(), 2);
        QCOMPARE(loader->requested.last().toString(), Base + "?id=3&height=0&width=480");
    }

    void retry_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("requests");
        QTest::newRow("fails once, then loads") << 1 << 1 << 0 << 2;
        QTest::newRow("fails twice") << 2 << 0 << 1 << 2;
    }
    void retry()
    {
        QFETCH(int, failures);
        QFETCH(int, completed);
        QFETCH(int, failed);
        QFETCH(int, requests);
        loader->answerAutomatically = false;
        const QUrl url(QStringLiteral("http://elsewhere.test/a.png"));
        auto* image = new ImageControl;
        image->SetImageURL(url.toString());
        QSignalSpy start(image, &ImageControl::loadImageStart);
        QSignalSpy done(image, &ImageControl::loadImageComplete);
        QSignalSpy fail(image, &ImageControl::loadImageFailed);
        Place(image, 100, 0);
        for (int answered = 0; answered < requests; ++answered) {
            QTRY_COMPARE(loader->pending.size(), answered + 1);
            if (answered >= failures) loader->images.insert(url, Picture(40, 20));
            loader->Answer(loader->pending.at(answered));
        }
        QTest::qWait(20);
        QCOMPARE(loader->requested.size(), requests);
        QCOMPARE(start.count(), 1);
        QCOMPARE(done.count(), completed);
        QCOMPARE(fail.count(), failed);
        QCOMPARE(image->isImageLoaded(), completed == 1);
        // A complete address is drawn at scale 1: 40 x 20 layout units. A picture that could not
        // be had leaves a placeholder half as high as wide, not an empty box.
        QCOMPARE(image->implicitHeight(), completed ? 20.0 : 50.0);
        QQuickItem* placeholder = image->skinPart(QStringLiteral("placeholder"));
        QVERIFY(placeholder);
        QCOMPARE(placeholder->isVisible(), failed == 1);
    }

    // A picture that fills its box (a screen's background) shows no placeholder when it fails.
    void noPlaceholderBehindAScreen()
    {
        auto* image = new ImageControl;
        image->SetImageURL(QStringLiteral("http://elsewhere.test/missing.png"));
        image->SetFillsBox(true);
        QSignalSpy fail(image, &ImageControl::loadImageFailed);
        Place(image, 100, 100);
        QTRY_COMPARE(fail.count(), 1);
        QVERIFY(!image->placeholderShown());
        QVERIFY(!image->skinPart(QStringLiteral("placeholder"))->isVisible());
    }

    void settingAfterCreation()
    {
        auto* image = new ImageControl;
        image->SetImageURL(QStringLiteral("http://elsewhere.test/a.png"));
        Place(image, 10, 10);
        // The setters are allowed only until creation completes. The same call two lines above
        // raised no error.
        QTRY_VERIFY(image->isCreationComplete());
        // Written out with try and catch because the message is compared as well; the macro used
        // below checks only the type of the exception.
        try {
            image->SetImageURL(QStringLiteral("http://elsewhere.test/b.png"));
            QFAIL("no error raised");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(ImageControl::CodingStyleError));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, image->SetImageData(ServiceImageData(4)));
    }

    void crossFade()
    {
        // Installed before the control is made, so its fades run on this clock and stand still
        // between calls to Step.
        SteppedAnimationDriver driver;
        driver.install();
        auto* animated = new AnimatedImageControl;
        animated->SetImagesString(QStringLiteral("1;2;3"));
        animated->setSize({400, 60});
        animated->setParentItem(window->contentItem());
        animated->setParent(window->contentItem());
        QTRY_VERIFY(animated->isCreationComplete());
        const auto images = animated->ImageControls();
        QCOMPARE(images.size(), 3);
        // The addresses carry width 400 and height 0: the pictures inside are asked for by width
        // only, although the control is 60 high.
        for (int i = 0; i < 3; ++i) // each picture is fetched when its turn first comes
            loader->images.insert(QUrl(Base + QStringLiteral("?id=%1&height=0&width=400").arg(i + 1)),
                                  Picture(400, 60));
        QQuickItem* group = animated->ImageGroup();
        // Reads the group afresh on each call. The order of childItems is the painting order, so
        // the first entry lies underneath the second.
        auto children = [group] { return group->childItems(); };

        QTRY_VERIFY(images[0]->isImageLoaded());
        QCOMPARE(children(), (QList<QQuickItem*>{images[0]}));
        QCOMPARE(images[0]->opacity(), 1.0);
        QVERIFY(animated->Timer()->isActive());
        // Six seconds is the interval when none is set. The test doesn't wait for it and calls
        // onTick itself.
        QCOMPARE(animated->Timer()->interval(), 6000);
        QCOMPARE(loader->requested.size(), 1);

        // B underneath, A fades out over one second.
        animated->onTick();
        QTRY_VERIFY(images[1]->isImageLoaded());
        QCOMPARE(children(), (QList<QQuickItem*>{images[1], images[0]}));
        QCOMPARE(images[1]->opacity(), 1.0);
        QCOMPARE(animated->Fade()->targetObject(), images[0]);
        // Halfway through the one-second fade. The wide range checks that it is under way without
        // tying the test to one easing curve.
        driver.Step(500);
        QVERIFY(images[0]->opacity() > 0.3 && images[0]->opacity() < 0.7);
        // 500 + 600 = 1100 ms, past the end of the fade, so the opacity is exactly 0 and not
        // merely close to it.
        driver.Step(600);
        QCOMPARE(images[0]->opacity(), 0.0);

        // C underneath, A leaves the group, B fades out.
        animated->onTick();
        QTRY_VERIFY(images[2]->isImageLoaded());
        QCOMPARE(children(), (QList<QQuickItem*>{images[2], images[1]}));
        QCOMPARE(animated->Fade()->targetObject(), images[1]);
        driver.Step(1100);

        // A again, without a new download; B leaves, C fades out.
        animated->onTick();
        // No waiting here: A is already loaded, so the change happens within onTick. Its opacity
        // was left at 0 by its own fade and must be back at 1 before it can serve as the lower
        // picture.
        QCOMPARE(children(), (QList<QQuickItem*>{images[0], images[2]}));
        QCOMPARE(animated->Fade()->targetObject(), images[2]);
        QCOMPARE(images[0]->opacity(), 1.0);
        QCOMPARE(loader->requested.size(), 3);

        // Unloaded for good: no timer, and resuming does not start one.
        animated->UnloadControl();
        QCOMPARE(animated->Timer(), nullptr);
        QCOMPARE(animated->Fade(), nullptr);
        animated->ResumeControl();
        QCOMPARE(animated->Timer(), nullptr);
        // Hands the animations back to the default clock before the local driver goes out of
        // scope.
        driver.uninstall();
    }

    void standsStillWhileHidden()
    {
        SteppedAnimationDriver driver;
        driver.install();
        // The control sits one level below the item that is hidden, so it has to notice a change
        // in an ancestor and not just in its own visible flag.
        auto* screen = new QQuickItem(window->contentItem()); // a cached screen, hidden and shown
        screen->setParent(window->contentItem());
        auto* animated = new AnimatedImageControl;
        animated->SetImagesString(QStringLiteral("1;2;3"));
        animated->setSize({400, 60});
        animated->setParentItem(screen);
        animated->setParent(screen);
        for (int i = 0; i < 3; ++i)
            loader->images.insert(QUrl(Base + QStringLiteral("?id=%1&height=0&width=400").arg(i + 1)),
                                  Picture(400, 60));
        const auto images = animated->ImageControls();
        QTRY_VERIFY(images[0]->isImageLoaded());
        QVERIFY(animated->Timer()->isActive());
        animated->onTick();
        QTRY_VERIFY(images[1]->isImageLoaded());
        // 300 of the fade's 1000 ms, so hiding the screen catches it in the middle.
        driver.Step(300);
        QCOMPARE(animated->Fade()->state(), QAbstractAnimation::Running);

        // Hidden mid-change: the change is over at once and the timer stops.
        screen->setVisible(false);
        QVERIFY(!animated->Timer()->isActive());
        QCOMPARE(animated->Fade()->state(), QAbstractAnimation::Stopped);
        // The end state is applied at once: A is gone and B is fully shown. No step of the driver
        // is needed, as an animation paused here would otherwise resume on a later visit.
        QCOMPARE(images[0]->opacity(), 0.0);
        QCOMPARE(images[1]->opacity(), 1.0);
        // A picture that arrives meanwhile takes its place without a fade.
        animated->onTick();
        // A tick while hidden still moves on to the next picture, but it must not start the timer
        // again.
        QVERIFY(!animated->Timer()->isActive());
        QTRY_VERIFY(images[2]->isImageLoaded());
        QCOMPARE(images[1]->opacity(), 0.0);
        // C replaced B directly, so there is no fade object left that could run when the screen is
        // shown.
        QCOMPARE(animated->Fade(), nullptr);

        // Shown again: a whole interval from now; out of the window it stands still as well.
        screen->setVisible(true);
        QVERIFY(animated->Timer()->isActive());
        // The interval is 6000 ms of real time, so the margin of one second allows for a slow
        // machine while still showing that the timer began afresh.
        QVERIFY(animated->Timer()->remainingTime() > 5000);
        screen->setParentItem(nullptr);
        QVERIFY(!animated->Timer()->isActive());
        // The window takes the screen back, which restarts the timer and lets cleanup find the
        // screen among the window's child items.
        screen->setParentItem(window->contentItem());
        QVERIFY(animated->Timer()->isActive());
        driver.uninstall();
    }

    void notFadedBeforeLoaded()
    {
        loader->answerAutomatically = false;
        auto* animated = new AnimatedImageControl;
        animated->SetImagesString(QStringLiteral("1;2"));
        animated->setSize({400, 60});
        animated->setParentItem(window->contentItem());
        animated->setParent(window->contentItem());
        QTRY_COMPARE(loader->pending.size(), 1);
        // The picture must be stored under the requested address before Answer is called, because
        // the fake loader answers from this table.
        loader->images.insert(loader->pending[0]->url, Picture(400, 60));
        loader->Answer(loader->pending[0]);
        animated->onTick();
        QTRY_COMPARE(loader->pending.size(), 2);
        // B is underneath but not loaded: A stays fully visible and nothing fades.
        QCOMPARE(animated->Fade(), nullptr);
        QCOMPARE(animated->ImageControls()[0]->opacity(), 1.0);
        loader->images.insert(loader->pending[1]->url, Picture(400, 60));
        loader->Answer(loader->pending[1]);
        // Checked without waiting: the answer itself starts the fade, with no further tick in
        // between.
        QVERIFY(animated->Fade());
        QCOMPARE(animated->Fade()->targetObject(), animated->ImageControls()[0]);
    }

    void singlePictureNeverTicks()
    {
        auto* animated = new AnimatedImageControl;
        // The second Image has a crop but no id, so it makes no picture. With one left there is
        // nothing to change to: the timer exists but isn't started, although an interval is set.
        animated->InitializeContentControl(
            Xml("<Title animationInterval='2500'><Image id='5'/><Image crop='1,1,1,1'/></Title>"), nullptr);
        animated->setSize({400, 60});
        animated->setParentItem(window->contentItem());
        animated->setParent(window->contentItem());
        QTRY_VERIFY(animated->isCreationComplete());
        QCOMPARE(animated->ImageControls().size(), 1); // only "Image" children with an id
        QCOMPARE(animated->ImageControls()[0]->opacity(), 1.0);
        QCOMPARE(animated->AnimationInterval(), 2500.0);
        QVERIFY(!animated->Timer()->isActive());
    }

    void drawnAtDevicePixels()
    {
        // Under a scale, as every screen is drawn: a picture made for its box covers exactly its
        // device pixels, one for one (a pattern of single-pixel cells shows any resampling or
        // shift). When an ancestor's scale changes under it, it still covers its box, resampled,
        // until it is made anew.
        QImage pattern(48, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                pattern.setPixel(x, y, (x + y) % 2 ? qRgb(250, 20, 20) : qRgb(20, 20, 250));
        const QUrl url(QStringLiteral("http://images.test/pattern.png"));
        loader->images[url] = pattern;
        auto* holder = new QQuickItem(window->contentItem());
        holder->setParent(window->contentItem());
        holder->setTransformOrigin(QQuickItem::TopLeft);
        holder->setPosition({10, 10});
        holder->setScale(1.2);
        auto* image = new ImageControl;
        image->SetImageURL(url.toString());
        image->setParentItem(holder);
        image->setParent(holder);
        image->setPosition({5, 5});
        image->setSize({40, 40});
        QTRY_VERIFY(image->isImageLoaded());
        QTRY_VERIFY(!Bitmap(image)->fading());

        const QImage shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.copy(16, 16, 48, 48), pattern);
        QCOMPARE(QColor(shown.pixel(15, 40)), QColor(window->color()));
        QCOMPARE(QColor(shown.pixel(64, 40)), QColor(window->color()));

        holder->setScale(2.4);
        const QImage zoomed = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        // The box now runs from 22 to 118 device pixels on both axes.
        for (const QPoint& p : {QPoint(23, 23), QPoint(116, 116), QPoint(70, 116)})
            QVERIFY2(QColor(zoomed.pixel(p)) != QColor(window->color()), qPrintable(QString::number(p.x())));
        QCOMPARE(QColor(zoomed.pixel(120, 70)), QColor(window->color()));
    }

    void diskCacheKeepsPictures()
    {
        // The real loader through a network manager with a disk cache: a picture seen once is
        // not fetched again while its caching headers allow it.
        Services::Instance().Reset();
        // Locals are destroyed in reverse order: the server first, then the network manager with
        // the cache it owns, and the folder last.
        QTemporaryDir cacheDir;
        QNetworkAccessManager network;
        auto* cache = new QNetworkDiskCache(&network);
        cache->setCacheDirectory(cacheDir.path());
        network.setCache(cache);
        Services::Instance().SetNetworkAccessManager(&network);
        PictureServer server([](int) { return Picture(8, 8); });
        const QString url = QStringLiteral("http://127.0.0.1:%1/Image.ashx?id=1").arg(server.serverPort());
        // Each round makes a new control for the same address, so the second one can't show a
        // picture kept by the first and has to ask the loader again.
        for (int round = 0; round < 2; ++round) {
            auto* image = new ImageControl;
            image->SetImageURL(url);
            Place(image, 8, 8);
            QTRY_VERIFY_WITH_TIMEOUT(image->isImageLoaded(), 5000);
        }
        // Both controls loaded their picture, yet the server was asked once: the second answer
        // came from the cache.
        QCOMPARE(server.requests, 1);
        // Services was given the address of a local manager, so it is cleared before that manager
        // goes out of scope.
        Services::Instance().SetNetworkAccessManager(nullptr);
    }

    // A picture that comes late into an empty place fades in, over about 150 ms, and is drawn
    // whole once the fade is over (tools that wait for pictures wait for it). One that comes
    // with its screen shows at once, and one loaded anew over the one shown replaces it at once.
    void pictureFadesInWhenLate_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("fades");
        QTest::newRow("with its screen") << 0 << false;
        QTest::newRow("just past the limit") << ImageControlBitmap::FadeAfterMs + 10 << true;
        QTest::newRow("late") << 400 << true;
    }
    void pictureFadesInWhenLate()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, fades);
        window->show();
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QUrl url(QStringLiteral("http://images.test/red.png"));
        loader->images[url] = red;
        loader->answerAutomatically = false;
        auto* image = new ImageControl;
        image->SetImageURL(url.toString());
        image->setParentItem(window->contentItem());
        image->setParent(window->contentItem());
        image->setSize({20, 20});
        QTRY_COMPARE(loader->pending.size(), 1);
        if (delayMs > 0) QTest::qWait(delayMs);
        loader->Answer(loader->pending.takeFirst());
        QTRY_VERIFY(image->isImageLoaded());
        ImageControlBitmap* bitmap = Bitmap(image);
        QCOMPARE(bitmap->fading(), fades);
        QCOMPARE(bitmap->opacity() < 1, fades);
        QElapsedTimer fade;
        fade.start();
        QTRY_VERIFY(!bitmap->fading());
        if (fades)
            QVERIFY2(fade.elapsed() >= ImageControlBitmap::FadeInMs / 2,
                     qPrintable(QString::number(fade.elapsed())));
        QCOMPARE(bitmap->opacity(), 1.0);
        // Drawn whole: red within a step of rounding (the software renderer blends by 8 bits).
        const auto drawnRed = [&] {
            const QColor c(window->grabWindow().pixel(10, 10));
            return c.red() >= 0xfc && c.green() <= 3 && c.blue() <= 3;
        };
        QTRY_VERIFY(drawnRed());

        bitmap->reload();
        QTRY_COMPARE(loader->pending.size(), 1);
        QTest::qWait(ImageControlBitmap::FadeAfterMs + 10);
        loader->Answer(loader->pending.takeFirst());
        QTRY_COMPARE(bitmap->status(), int(ImageControlBitmap::Ready));
        QVERIFY(!bitmap->fading());
    }

    void servicePicturesAreRevalidated()
    {
        // Even when told a picture may be kept for a day, the viewer asks the image service again
        // with the kept tag: a redrawn picture is seen by the next load, an unchanged one is a 304.
        Services::Instance().Reset();
        QTemporaryDir cacheDir;
        QNetworkAccessManager network;
        network.setCache(new NetworkDiskCache(cacheDir.path(), &network));
        Services::Instance().SetNetworkAccessManager(&network);
        TaggedPictureServer server;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/Image.ashx?id=1").arg(server.serverPort()));
        QCOMPARE(QColor(LoadedPicture(url).pixel(0, 0)), QColor(Qt::red));
        QCOMPARE(QColor(LoadedPicture(url).pixel(0, 0)), QColor(Qt::red));
        server.colour = Qt::blue;
        QCOMPARE(QColor(LoadedPicture(url).pixel(0, 0)), QColor(Qt::blue));
        QCOMPARE(server.statuses, (QList<int>{200, 304, 200}));
        QVERIFY(server.conditions[0].isEmpty());
        QCOMPARE(server.conditions[1], server.conditions[2]);

        // Shown offline, the kept copy is used without asking: the service is not there.
        server.close();
        Services::Instance().SetNetworkOffline(true);
        QCOMPARE(QColor(LoadedPicture(url).pixel(0, 0)), QColor(Qt::blue));
        QCOMPARE(server.statuses.size(), 3);
        Services::Instance().SetNetworkOffline(false);
        server.listen(QHostAddress::LocalHost, server.serverPort());

        // Pictures from elsewhere keep their own headers: not asked for again within the day.
        const QUrl other(QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server.serverPort()));
        QVERIFY(!LoadedPicture(other).isNull());
        QVERIFY(!LoadedPicture(other).isNull());
        QCOMPARE(server.statuses.size(), 4);
        Services::Instance().SetNetworkAccessManager(nullptr);
    }

    void diskCacheIsPerClient()
    {
        // A client's kept pictures are not another client's: each app id has a folder of its own.
        QTemporaryDir cacheDir;
        NetworkDiskCache cache(cacheDir.path());
        cache.SetScope(QStringLiteral("245"));
        QVERIFY(cache.cacheDirectory().endsWith(QStringLiteral("/app-245/")));
        cache.SetScope(QStringLiteral("300"));
        QVERIFY(cache.cacheDirectory().endsWith(QStringLiteral("/app-300/")));
        cache.SetScope(QStringLiteral("../x"));
        QCOMPARE(QDir(cache.cacheDirectory()), QDir(cacheDir.path()));
    }
};

QTEST_MAIN(ImageTest)
#include "tst_image.moc"
