/*
 * Serves pictures that a client's settings mark as live: each request decodes the stored picture,
 * crops it, scales it down, draws the time into it and encodes it again. Answer gives nullopt for
 * a request it leaves to the image service; once the id is known as a webcam's, each outcome is a
 * reply, either the picture or a short text with an error status. IsWebcam keeps its verdicts in
 * _Known, which has no lock, so calls on one object must not overlap.
 */
#include "Webcam.h"

#include "ImageService.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace Tavlo::Service {

namespace {

// Segments a to g of a seven-segment digit, as bits.
constexpr unsigned char Segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One digit in a box of w x h at (x, y), drawn with rectangles only (no font is needed).
void DrawDigit(QPainter& p, int digit, double x, double y, double w, double h)
{
    // With w = 10 and h = 20 the stroke is 2: the upper bars run from y + 2 to y + 9, the middle
    // bar from y + 9 to y + 11 and the lower bars from y + 11 to y + 18, so the parts meet without
    // overlapping.
    const double t = w / 5; // stroke
    const double half = h / 2;
    const QRectF parts[7] = {
        {x + t, y, w - 2 * t, t},                           // a: top
        {x + w - t, y + t, t, half - 1.5 * t},              // b: upper right
        {x + w - t, y + half + 0.5 * t, t, half - 1.5 * t}, // c: lower right
        {x + t, y + h - t, w - 2 * t, t},                   // d: bottom
        {x, y + half + 0.5 * t, t, half - 1.5 * t},         // e: lower left
        {x, y + t, t, half - 1.5 * t},                      // f: upper left
        {x + t, y + half - t / 2, w - 2 * t, t},            // g: middle
    };
    // Bit s switches parts[s], so both tables must keep the order a to g. digit indexes Segments
    // directly and must be 0 to 9.
    for (int s = 0; s < 7; ++s)
        if (Segments[digit] & (1 << s)) p.fillRect(parts[s], p.brush());
}

// "HH:MM:SS" in a dark box in the lower right corner, with a red dot for "live".
void DrawTime(QImage& picture, const QTime& time)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The other measures follow from the digit height, a tenth of the picture but at least 12
    // pixels: a picture 480 high gives h = 48 and w = 26.4.
    const double h = std::max(12.0, picture.height() / 10.0);
    const double w = h * 0.55, gap = h * 0.18, colon = h * 0.25;
    // One gap inside each of the three pairs and one beside each colon make five, which matches
    // the steps x takes in the loop below.
    const double textWidth = 6 * w + 5 * gap + 2 * colon;
    const double pad = h * 0.35, dot = h * 0.45;
    // Four pads in the x position against three in the width leave one pad free at the right edge;
    // the same holds at the bottom.
    const QRectF box(picture.width() - textWidth - dot - 4 * pad, picture.height() - h - 3 * pad,
                     textWidth + dot + 3 * pad, h + 2 * pad);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(box, pad, pad);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QRectF(box.x() + pad, box.center().y() - dot / 2, dot, dot));
    p.setBrush(QColor(250, 250, 240));
    double x = box.x() + 2 * pad + dot;
    const double y = box.y() + pad;
    const int parts[3] = {time.hour(), time.minute(), time.second()};
    for (int i = 0; i < 3; ++i) {
        DrawDigit(p, parts[i] / 10, x, y, w, h);
        x += w + gap;
        DrawDigit(p, parts[i] % 10, x, y, w, h);
        x += w;
        if (i < 2) {
            const double r = w / 5;
            p.fillRect(QRectF(x + (colon + gap - r) / 2, y + h * 0.28, r, r), p.brush());
            p.fillRect(QRectF(x + (colon + gap - r) / 2, y + h * 0.66, r, r), p.brush());
            x += colon + gap;
        }
    }
}

HttpReply Failure(QByteArray text, int status)
{
    return HttpReply::Text(text + '\n', status);
}

// A missing key gives fallback, text that is no number gives NaN. The crop treats both as "no
// crop", while the size check answers a NaN with 400.
double Number(const QHash<QString, QString>& q, const char* key, double fallback)
{
    auto it = q.constFind(QLatin1String(key));
    if (it == q.constEnd()) return fallback;
    bool ok = false;
    const double d = it->toDouble(&ok);
    return ok ? d : std::nan("");
}

} // namespace

Webcam::Webcam(Store& store, std::function<QDateTime()> now) : _Store(store), _Now(std::move(now))
{
}

bool Webcam::IsWebcam(int id)
{
    auto it = _Known.find(id);
    if (it != _Known.end()) {
        // A verdict counts only while the store hands out the same snapshot, so changed settings
        // are read again. The weak pointer does not keep an old snapshot alive, and the test of
        // client keeps two null pointers from passing as equal.
        const auto client = _Store.Client(it->appId);
        if (client && client == it->client.lock()) return it->webcam;
    }
    const std::optional<MediaInfo> info = _Store.Media(id);
    // Ids turned away here or for lack of a client are not remembered, so they take no room in
    // _Known.
    if (!info || !info->contentType.startsWith("image/")) return false;
    const auto client = _Store.Client(info->appId);
    if (!client) return false;
    bool webcam = false;
    for (const auto& [key, value] : client->settings) {
        if (key != QLatin1String(IdsSetting)) continue;
        for (const QString& part : value.split(u','))
            if (part.trimmed() == QString::number(id)) webcam = true;
    }
    // Emptied as a whole when over the limit, which bounds the cache at 4097 entries; the verdicts
    // are simply worked out again.
    if (_Known.size() > 4096) _Known.clear();
    _Known.insert(id, {info->appId, client, webcam});
    return webcam;
}

std::optional<HttpReply> Webcam::Answer(const HttpRequest& request)
{
    QHash<QString, QString> q;
    // Keys are matched without regard to case; of a repeated key the last value stays.
    for (const auto& [k, v] : request.query.queryItems(QUrl::FullyDecoded))
        q.insert(k.toLower(), v);
    bool ok = false;
    const int id = q.value(QStringLiteral("id")).toInt(&ok);
    if (!ok || id < 1 || q.value(QStringLiteral("original")).compare(u"true", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (!IsWebcam(id)) return std::nullopt;

    const std::optional<QByteArray> type = ImageService::WantedType(q.value(QStringLiteral("type")));
    if (!type) return Failure("type is png or jpg", 400);

    QByteArray data = _Store.MediaData(id);
    QBuffer in(&data);
    QImageReader reader(&in);
    // A null picture stays null through the conversion, so one check covers both steps. QPainter
    // cannot draw on indexed pictures, but it can on RGB32.
    QImage picture = reader.read().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return Failure("the stored picture cannot be read", 500);

    const double cx = Number(q, "cropx", NAN), cy = Number(q, "cropy", NAN);
    const double cw = Number(q, "cropwidth", NAN), ch = Number(q, "cropheight", NAN);
    // A crop needs all four values, otherwise the whole picture is used. Rounding goes outwards
    // for each value: cropx=10.6 with cropwidth=20.2 gives left 10 and width 21.
    if (std::isfinite(cx) && std::isfinite(cy) && std::isfinite(cw) && std::isfinite(ch) && cw > 0 &&
        ch > 0) {
        const QRect area =
            QRect(int(std::floor(cx)), int(std::floor(cy)), int(std::ceil(cw)), int(std::ceil(ch)))
                .intersected(picture.rect());
        if (area.isEmpty()) return Failure("the crop lies outside the picture", 400);
        picture = picture.copy(area);
    }
    const double width = Number(q, "width", 0), height = Number(q, "height", 0);
    // Written as a negation because each comparison with NaN is false, so a NaN is refused too.
    if (!(width >= 0 && width <= MaxSide && height >= 0 && height <= MaxSide))
        return Failure("width and height are whole numbers of pixels up to 4096", 400);
    // Within the size asked for, or the default bound when none is asked for; never larger.
    QSize bound = width == 0 && height == 0
                      ? QSize(DefaultBound, DefaultBound)
                      : QSize(width > 0 ? int(width) : MaxSide, height > 0 ? int(height) : MaxSide);
    // For an 800 x 600 picture, width=300 alone gives the bound 300 x 4096 and so a picture of 300
    // x 225.
    if (picture.width() > bound.width() || picture.height() > bound.height())
        picture = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // Drawn after crop and scaling, so neither can cut or blur the digits.
    DrawTime(picture, _Now().time());

    HttpReply reply;
    const bool png = *type == "png";
    reply.contentType = png ? "image/png" : "image/jpeg";
    QBuffer out(&reply.body);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, png ? "png" : "jpg");
    if (!png) writer.setQuality(85);
    if (!writer.write(picture)) return Failure("the picture cannot be written", 500);
    reply.headers = {{"Cache-Control", "no-store, no-cache, must-revalidate, max-age=0"},
                     {"Pragma", "no-cache"},
                     {"Expires", "0"}};
    return reply;
}

} // namespace Tavlo::Service
