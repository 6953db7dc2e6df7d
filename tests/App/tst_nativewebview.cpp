// The native web view over the real web engine, against a page on 127.0.0.1: once it says the
// page is drawn, the window shows the page with its picture, also when the picture comes late
// (the load notice alone comes before the engine has painted it).
#include "AppTestSupport.h"
#include "HttpTestServer.h"
#include "TestPictures.h"
#include "WebViewSetup.h"

#include "Core/Platform/QtNativeWebView.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace Platform = Tavlo::Core::Platform;
using Tavlo::TestSupport::HttpTestServer;

namespace {
// Upper limit in milliseconds for each wait for a drawn page. The wait ends as soon as its
// condition holds, so the full time is spent only when the test fails.
constexpr int kLoadMs = 30000;
const QColor kPictureColor(0xC0, 0x20, 0xA0);
constexpr int kPictureWidth = 240, kPictureHeight = 160;

QByteArray PicturePng()
{
    return Tavlo::Test::SolidPng(QSize(kPictureWidth, kPictureHeight), kPictureColor);
}

// Pixels of the picture's colour in the window.
int PicturePixels(const QImage& shot)
{
    // The conversion gives every pixel the 32-bit QRgb layout that the cast below relies on,
    // whatever format the grabbed image had.
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The three channel differences are added and must stay below 12. A pixel (0xC4, 0x22,
        // 0xA3) differs by 4 + 2 + 3 = 9 and counts; the white background differs by 63 + 223 + 95
        // = 381 and does not.
        for (int x = 0; x < rgb.width(); ++x)
            count += std::abs(qRed(line[x]) - kPictureColor.red()) +
                                 std::abs(qGreen(line[x]) - kPictureColor.green()) +
                                 std::abs(qBlue(line[x]) - kPictureColor.blue()) <
                             12
                         ? 1
                         : 0;
    }
    return count;
}
} // namespace

// The data rows share one server, window and host item, made in initTestCase. Each row makes its
// own view in the host, loads two pages in it and deletes it at the end.
class TestNativeWebView : public QObject
{
    Q_OBJECT
    HttpTestServer _Server;
    std::unique_ptr<QQuickWindow> _Window;
    // Owned by the window's content item, so it is gone once cleanupTestCase resets the window.
    QQuickItem* _Host = nullptr;

private slots:
    void initTestCase()
    {
        AppTest::Engine();
        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(480, 800);
        _Window->contentItem()->setSize(QSizeF(480, 800));
        _Window->show();
        _Host = new QQuickItem(_Window->contentItem());
        _Host->setSize(QSizeF(480, 800));
        // The last field is the answer's delay in milliseconds. The page names its picture
        // relatively, so the engine asks this same server for /picture.png, which each row sets up
        // itself.
        _Server.Route(
            QStringLiteral("/page.html"),
            {200, "text/html; charset=utf-8",
             QByteArrayLiteral("<!doctype html><html><body style=\"margin:0;background:#fff\">"
                               "<p>Seit 1928 in Familienhand</p><img src=\"picture.png\"></body></html>"),
             0});
        _Server.Route(QStringLiteral("/other.html"),
                      {200, "text/html; charset=utf-8",
                       QByteArrayLiteral("<!doctype html><html><body><p>Zimmer</p></body></html>"), 0});
    }
    void cleanupTestCase() { _Window.reset(); }

    void drawnPageShowsItsPicture_data()
    {
        QTest::addColumn<int>("pictureDelayMs");
        QTest::newRow("picture at once") << 0;
        QTest::newRow("picture late") << 400;
    }
    void drawnPageShowsItsPicture()
    {
        QFETCH(int, pictureDelayMs);
        _Server.Route(QStringLiteral("/picture.png"), {200, "image/png", PicturePng(), pictureDelayMs});
        auto* view = new Platform::QtNativeWebView(_Host);
        view->SetViewport(QRectF(0, 0, 480, 800));
        // Both spies are attached before Load, so no signal of the first page can be missed.
        QSignalSpy complete(view, &Platform::INativeWebView::complete);
        QSignalSpy drawn(view, &Platform::INativeWebView::pageDrawn);
        view->Load(_Server.Url(QStringLiteral("/page.html")));
        QVERIFY(!view->IsPageDrawn());
        QTRY_VERIFY_WITH_TIMEOUT(drawn.count() == 1, kLoadMs);
        QCOMPARE(complete.count(), 1);
        QVERIFY(view->IsPageDrawn());
        // The whole picture, at its size, in the window now.
        const int pixels = PicturePixels(_Window->grabWindow());
        // The picture has 240 * 160 = 38400 pixels and 34560 of them must match, which leaves a
        // tenth for edges and colour rounding.
        QVERIFY2(pixels >= kPictureWidth * kPictureHeight * 9 / 10, qPrintable(QString::number(pixels)));

        // Another page: not drawn until it says so.
        view->Load(_Server.Url(QStringLiteral("/other.html")));
        QVERIFY(!view->IsPageDrawn());
        // The spy keeps counting over both loads, so the second page's signal makes it 2.
        QTRY_VERIFY_WITH_TIMEOUT(drawn.count() == 2, kLoadMs);
        QVERIFY(view->IsPageDrawn());
        // The second page has no picture: a single matching pixel would mean that the first page
        // is still shown.
        QCOMPARE(PicturePixels(_Window->grabWindow()), 0);
        delete view;
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object, because Qt WebEngine has to be set up before that is
    // constructed.
    Tavlo::App::PrepareWebView();
    QGuiApplication app(argc, argv);
    TestNativeWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nativewebview.moc"
