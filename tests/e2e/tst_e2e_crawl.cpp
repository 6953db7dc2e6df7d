// The crawl of the demo client against the real service: every menu entry of the demo is visited
// without a fault, every screen's picture is written, and every picture is asked for (and
// delivered) at the pixel size of its control; at the phone's and at the iPhone build's scale.
#include "Util/Xml.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>
#include <optional>

using Tavlo::Util::XmlElement;

namespace {
const QString DemoDir = QStringLiteral(TAVLO_DEMO_DIR);

// Content ids the demo's menus lead to from its start content: what the crawl must reach.
QSet<double> MenuTargets()
{
    QFile clientFile(DemoDir + QStringLiteral("/client.json"));
    clientFile.open(QIODevice::ReadOnly);
    const QJsonObject client = QJsonDocument::fromJson(clientFile.readAll()).object();
    const QString language = client.value(QStringLiteral("defaultLanguage")).toString();
    QSet<double> seen{client.value(QStringLiteral("startContentId")).toDouble()};
    QList<double> queue(seen.begin(), seen.end());
    while (!queue.isEmpty()) {
        const double id = queue.takeFirst();
        QFile file(QStringLiteral("%1/contents/%2/%3.xml").arg(DemoDir, language).arg(id));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const XmlElement content = XmlElement::Parse(file.readAll());
        for (const XmlElement& child : content.Children()) {
            const QString name = child.Name();
            // A coupon's own screen is reached through the ticket's left part.
            if ((name != u"MenuButton" && name != u"TextMenuButton" && name != u"CouponListButton") ||
                child.Attribute("active") == u"false" || child.Attribute("nonav").toLower() == u"true")
                continue;
            const double target = child.Attribute("contentId").toDouble();
            if (!seen.contains(target)) {
                seen.insert(target);
                queue.append(target);
            }
        }
    }
    return seen;
}
// The bytes the service delivers for a picture address.
QImage Fetch(QNetworkAccessManager& network, const QString& url)
{
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    for (int i = 0; i < 200 && !reply->isFinished(); ++i)
        QTest::qWait(50);
    QImage image;
    image.loadFromData(reply->readAll());
    reply->deleteLater();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Mean difference per channel (of 255) between the picture as delivered and the screen's pixels
// where it was drawn, over its opaque pixels (the others show what lies beneath); -1 when the rect
// is not the picture's size or not inside the screen.
double MeanDifference(const QImage& screen, const QJsonArray& rect, const QImage& delivered)
{
    const QRect r(int(std::lround(rect[0].toDouble())), int(std::lround(rect[1].toDouble())),
                  int(std::lround(rect[2].toDouble())), int(std::lround(rect[3].toDouble())));
    if (r.size() != delivered.size() || !screen.rect().contains(r)) return -1;
    const QImage drawn = screen.copy(r).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    qint64 counted = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = delivered.pixel(x, y);
            if (qAlpha(b) < 255) continue;
            sum +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            ++counted;
        }
    return counted * 4 < qint64(r.width()) * r.height() ? -1 : sum / (3.0 * counted);
}

// Where a content is: the first Location in it.
std::optional<QPointF> ContentLocation(double id)
{
    QFile file(QStringLiteral("%1/contents/de/%2.xml").arg(DemoDir).arg(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray xml = file.readAll();
    const QRegularExpression location(QStringLiteral(R"re(<Location lat="([-0-9.]+)" long="([-0-9.]+)")re"));
    const auto m = location.match(QString::fromUtf8(xml));
    if (!m.hasMatch()) return std::nullopt;
    return QPointF(m.captured(2).toDouble(), m.captured(1).toDouble());
}

// The distance text a guest at (lat, lon) should see: great-circle kilometres, shown in metres
// under 1 km, with one decimal under 10 km, whole above; the demo's German contents write the
// decimal with a comma.
QString ExpectedDistance(double lat, double lon, QPointF place)
{
    const double r = 6371.0088, rad = std::numbers::pi / 180;
    const double dLat = (place.y() - lat) * rad, dLon = (place.x() - lon) * rad;
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat * rad) * std::cos(place.y() * rad) * std::pow(std::sin(dLon / 2), 2);
    const double km = 2 * r * std::asin(std::sqrt(h));
    if (km < 0.9995) return QStringLiteral("(%1 m)").arg(std::lround(km * 1000));
    if (km < 10)
        return QStringLiteral("(%1 km)").arg(
            QString::number(std::round(km * 10) / 10, 'g', 3).replace(u'.', u','));
    return QStringLiteral("(%1 km)").arg(std::lround(km));
}

// Distinct colours in a picture (a page drawn has many; an empty view one).
int Colours(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            seen.insert(line[x]);
    }
    return int(seen.size());
}

// The geo list shows each day trip's distance from the walk's first position (47.46, 11.16).
void CheckDistances(const QJsonArray& screens)
{
    QHash<QString, QString> expected; // label -> distance text
    QFile list(DemoDir + QStringLiteral("/contents/de/82.xml"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    for (const XmlElement& button : XmlElement::Parse(list.readAll()).Children()) {
        if (button.Name() != u"GeoListButton") continue;
        const auto place = ContentLocation(button.Attribute("contentId").toDouble());
        QVERIFY(place);
        expected.insert(button.Attribute("label"), ExpectedDistance(47.46, 11.16, *place));
    }
    QVERIFY(expected.size() >= 5);
    int checked = 0;
    for (const QJsonValue& value : screens) {
        if (value.toObject().value(QStringLiteral("contentId")).toDouble() != 82) continue;
        for (const QJsonValue& c : value.toObject().value(QStringLiteral("controls")).toArray()) {
            const QJsonObject control = c.toObject();
            if (control.value(QStringLiteral("class")).toString() != u"GeoListButtonControl") continue;
            const QJsonArray texts = control.value(QStringLiteral("texts")).toArray();
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts.last().toString(), expected.value(texts.first().toString()));
            ++checked;
        }
    }
    QCOMPARE(checked, expected.size());
}
} // namespace

class TestE2ECrawl : public QObject
{
    Q_OBJECT
    QTemporaryDir _Dir;
    QProcess _Service;
    QString _Wsdl;

private slots:
    void initTestCase()
    {
        QVERIFY(_Dir.isValid());
        // Without a replayed walk no fix comes here: the day-trip list waits 2 s for one, not 15.
        qputenv("TAVLO_GPS_TIMEOUT_MS", "2000");
        const QString db = _Dir.filePath(QStringLiteral("demo.db"));
        QCOMPARE(QProcess::execute(QStringLiteral(TAVLO_SERVICE_BIN),
                                   {QStringLiteral("import"), DemoDir, QStringLiteral("--db"), db}),
                 0);
        _Service.start(QStringLiteral(TAVLO_SERVICE_BIN),
                       {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                        QStringLiteral("--db"), db, QStringLiteral("--weather-url"),
                        QStringLiteral("/clients/245/feeds/forecast.json")});
        QVERIFY(_Service.waitForStarted(10000));
        static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
        QString out;
        for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
            _Service.waitForReadyRead(100);
            out += QString::fromUtf8(_Service.readAllStandardOutput());
        }
        const auto m = line.match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        _Wsdl = m.captured(1) + QStringLiteral("/Service.asmx?WSDL");
    }
    void cleanupTestCase()
    {
        _Service.terminate();
        if (!_Service.waitForFinished(5000)) _Service.kill();
    }

    void faultEndsTheCrawl()
    {
        // Nothing listens there: the fault code is printed and kept, and the exit code says so.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString wsdl = QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(probe.serverPort());
        probe.close();
        const QString out = _Dir.filePath(QStringLiteral("fault"));
        QProcess viewer;
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     {QStringLiteral("--wsdl"), wsdl, QStringLiteral("--crawl"), out});
        QVERIFY(viewer.waitForFinished(120000));
        QCOMPARE(viewer.exitCode(), 1);
        QVERIFY(viewer.readAllStandardError().contains("ServiceError"));
        QFile siteFile(QDir(out).filePath(QStringLiteral("site.json")));
        QVERIFY(siteFile.open(QIODevice::ReadOnly));
        const QJsonObject site = QJsonDocument::fromJson(siteFile.readAll()).object();
        QCOMPARE(site.value(QStringLiteral("faults")).toArray(), QJsonArray{QStringLiteral("ServiceError")});
    }

    void crawl_data()
    {
        QTest::addColumn<QStringList>("options");
        // With --debug: the device facts box is closed before the first picture, and what the
        // device cannot show is printed.
        QTest::newRow("phone at 1, debug")
            << QStringList{QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--debug")};
        // The phone replays the demo's walk: the day trips show their distance from its first fix.
        QTest::newRow("phone at 1.2 with a position")
            << QStringList{QStringLiteral("--nmea"), DemoDir + QStringLiteral("/gps/walk.nmea")};
        QTest::newRow("iPhone build at 1.5")
            << QStringList{QStringLiteral("--build"), QStringLiteral("iphone")};
    }
    void crawl()
    {
        QFETCH(QStringList, options);
        const QString out = _Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QProcess viewer;
        viewer.start(QStringLiteral(TAVLO_VIEWER_BIN),
                     QStringList{QStringLiteral("--wsdl"), _Wsdl, QStringLiteral("--crawl"), out} + options);
        QVERIFY(viewer.waitForFinished(240000));
        const QString err = QString::fromUtf8(viewer.readAllStandardError());
        QVERIFY2(viewer.exitCode() == 0, qPrintable(err));
        if (options.contains(QStringLiteral("--debug")))
            QVERIFY2(err.contains(QStringLiteral("skipped element")), qPrintable(err));

        QFile siteFile(QDir(out).filePath(QStringLiteral("site.json")));
        QVERIFY(siteFile.open(QIODevice::ReadOnly));
        const QJsonObject site = QJsonDocument::fromJson(siteFile.readAll()).object();
        QCOMPARE(site.value(QStringLiteral("faults")).toArray(), QJsonArray());
        // Every tappable has a role and a name, every target its size, every title picture its
        // text; what is left is the client's own colours.
        QVERIFY(site.value(QStringLiteral("accessibility")).isArray());
        for (const QJsonValue& finding : site.value(QStringLiteral("accessibility")).toArray())
            QVERIFY2(finding.toObject().value(QStringLiteral("check")).toString() == u"contrast",
                     QJsonDocument(finding.toObject()).toJson().constData());
        const QJsonArray batches = site.value(QStringLiteral("batches")).toArray();
        QVERIFY(!batches.isEmpty());
        for (const QJsonValue& batch : batches) {
            QVERIFY(batch.toString().startsWith(u"<Data"));
            // Looking around never redeems, enters or signs in anything.
            QVERIFY2(!batch.toString().contains(u"AppClientDataPostRequest"), qPrintable(batch.toString()));
        }

        QSet<double> visited;
        QNetworkAccessManager network;
        int comparedPictures = 0;
        const QJsonArray screens = site.value(QStringLiteral("screens")).toArray();
        for (const QJsonValue& value : screens) {
            const QJsonObject screen = value.toObject();
            const QString file = screen.value(QStringLiteral("file")).toString();
            visited.insert(screen.value(QStringLiteral("contentId")).toDouble());
            const QImage picture(QDir(out).filePath(file));
            QVERIFY2(!picture.isNull(), qPrintable(file));
            QCOMPARE(picture.size(), QSize(480, 800));
            // The whole content in a second picture, which starts as the screen does.
            const QImage full(QDir(out).filePath(screen.value(QStringLiteral("fullFile")).toString()));
            QVERIFY2(!full.isNull(), qPrintable(file));
            QCOMPARE(full.width(), 480);
            QVERIFY(full.height() >= 800);
            QStringList classes;
            for (const QJsonValue& control : screen.value(QStringLiteral("controls")).toArray())
                classes << control.toObject().value(QStringLiteral("class")).toString();
            // Screens that fill the device (a map, a web page, a gallery) have no taller content:
            // their picture is their whole picture, at every scale.
            static const QStringList filling = {QStringLiteral("MapControl"), QStringLiteral("WebControl"),
                                                QStringLiteral("GalleryControl")};
            if (classes.size() == 1 && filling.contains(classes.first()))
                QCOMPARE(screen.value(QStringLiteral("fullFile")).toString(), file);
            // A web screen is pictured with its page drawn, not the empty view.
            if (classes.contains(QStringLiteral("WebControl")))
                QVERIFY2(Colours(picture.copy(0, 130, 480, 670)) > 50, qPrintable(file));
            QVERIFY(screen.value(QStringLiteral("skipped")).isArray());
            QCOMPARE(screen.value(QStringLiteral("dialogs")).toArray(), QJsonArray());
            QCOMPARE(screen.value(QStringLiteral("path")).toArray().last().toDouble(),
                     screen.value(QStringLiteral("contentId")).toDouble());

            for (const QJsonValue& control : screen.value(QStringLiteral("controls")).toArray()) {
                const QJsonObject c = control.toObject();
                if (!c.value(QStringLiteral("class")).toString().endsWith(u"GalleryControl")) continue;
                const QJsonArray urls = c.value(QStringLiteral("galleryImages")).toArray();
                QVERIFY2(!urls.isEmpty(), qPrintable(file));
                for (const QJsonValue& url : urls)
                    QVERIFY2(url.toString().startsWith(u"http://") &&
                                 url.toString().contains(u"Image.ashx?id="),
                             qPrintable(file + u' ' + url.toString()));
                if (screen.value(QStringLiteral("contentId")).toDouble() == 41) QCOMPARE(urls.size(), 8);
            }

            QJsonArray images = screen.value(QStringLiteral("titleBarImages")).toArray();
            for (const QJsonValue& control : screen.value(QStringLiteral("controls")).toArray())
                for (const QJsonValue& image : control.toObject().value(QStringLiteral("images")).toArray())
                    images.append(image);
            for (const QJsonValue& imageValue : images) {
                const QJsonObject image = imageValue.toObject();
                const QString what = file + u' ' + image.value(QStringLiteral("url")).toString();
                QVERIFY2(image.value(QStringLiteral("loaded")).toBool(), qPrintable(what));
                if (!image.value(QStringLiteral("sized")).toBool()) continue;
                const double scale = image.value(QStringLiteral("scale")).toDouble();
                const int width = image.value(QStringLiteral("width")).toInt();
                const int height = image.value(QStringLiteral("height")).toInt();
                // Asked for at the control's size in pixels, and delivered at it.
                QCOMPARE(width,
                         int(std::floor(image.value(QStringLiteral("controlWidth")).toDouble() * scale)));
                if (width > 0) QCOMPARE(image.value(QStringLiteral("loadedWidth")).toInt(), width);
                if (height > 0) {
                    QCOMPARE(height, int(std::floor(image.value(QStringLiteral("controlHeight")).toDouble() *
                                                    scale)));
                    QCOMPARE(image.value(QStringLiteral("loadedHeight")).toInt(), height);
                }
                // Drawn pixel for pixel: what the screen shows is what the service delivered.
                if (image.value(QStringLiteral("opacity")).toDouble() < 1 || width <= 0) continue;
                const QImage delivered = Fetch(network, image.value(QStringLiteral("url")).toString());
                QVERIFY2(!delivered.isNull(), qPrintable(what));
                const double difference =
                    MeanDifference(full, image.value(QStringLiteral("pixelRect")).toArray(), delivered);
                if (difference < 0) continue; // partly off the picture
                QVERIFY2(difference < 1.0,
                         qPrintable(what + QStringLiteral(": mean difference %1").arg(difference)));
                ++comparedPictures;
            }
        }
        QVERIFY2(comparedPictures >= 5, qPrintable(QString::number(comparedPictures)));
        if (options.contains(QStringLiteral("--nmea"))) CheckDistances(screens);
        const QSet<double> expected = MenuTargets();
        for (double id : expected)
            QVERIFY2(visited.contains(id), qPrintable(QStringLiteral("content %1 not visited").arg(id)));
    }
};

QTEST_GUILESS_MAIN(TestE2ECrawl)
#include "tst_e2e_crawl.moc"
