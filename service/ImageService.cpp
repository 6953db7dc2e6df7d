#include "ImageService.h"

#include "Util/NumberText.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>

namespace Tavlo::Service {

namespace {

using Status = QHttpServerResponder::StatusCode;

constexpr char CacheControl[] = "public, max-age=86400";

QHttpServerResponse Plain(const QByteArray& text, Status status)
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), text + '\n', status);
}

// True when one of the client's tags (If-None-Match) is ours.
bool Matches(const QByteArray& ifNoneMatch, const QByteArray& etag)
{
    if (ifNoneMatch.isEmpty()) return false;
    for (QByteArray tag : ifNoneMatch.split(',')) {
        tag = tag.trimmed();
        if (tag.startsWith("W/")) tag = tag.mid(2);
        if (tag == "*" || tag == etag) return true;
    }
    return false;
}

QHttpServerResponse NotModified(const QByteArray& etag)
{
    QHttpServerResponse r(Status::NotModified);
    r.setHeader("ETag", etag);
    r.setHeader("Cache-Control", CacheControl);
    return r;
}

// Case-insensitive view of the query, as the keys come from several writers.
struct Query
{
    QHash<QString, QString> items;
    explicit Query(const QUrlQuery& q)
    {
        for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
            items.insert(k.toLower(), v);
    }
    bool Has(const char* key) const { return items.contains(QLatin1String(key)); }
    QString Text(const char* key) const { return items.value(QLatin1String(key)); }
    // NaN when present but no number; fallback when absent.
    double Number(const char* key, double fallback) const
    {
        auto it = items.constFind(QLatin1String(key));
        return it == items.constEnd() ? fallback : Util::NumberText::Parse(*it);
    }
};

bool WholeNonNegative(double d)
{
    return std::isfinite(d) && d >= 0 && d == std::floor(d);
}

} // namespace

ImageService::ImageService(Store& store) : _Store(store)
{
    _Decoded.setMaxCost(256 * 1024 * 1024);
    _Scaled.setMaxCost(64 * 1024 * 1024);
}

QHttpServerResponse ImageService::Handle(const QHttpServerRequest& request)
{
    const Query q(request.query());
    const double idValue = q.Number("id", std::nan(""));
    if (!WholeNonNegative(idValue) || idValue < 1 || idValue > 2147483647)
        return Plain("id must be a positive whole number", Status::BadRequest);
    const int id = int(idValue);
    const std::optional<MediaInfo> info = _Store.Media(id);
    if (!info) return Plain("no picture or media item with that id", Status::NotFound);
    const QByteArray etagBase = info->etag;

    if (q.Text("original").compare(u"true", Qt::CaseInsensitive) == 0) return Original(request, id, *info);
    if (!info->contentType.startsWith("image/"))
        return Plain("not a picture; ask for original=true", Status::BadRequest);

    const double width = q.Number("width", 0), height = q.Number("height", 0);
    if (!WholeNonNegative(width) || !WholeNonNegative(height))
        return Plain("width and height must be whole numbers of pixels", Status::BadRequest);
    if (width > MaxSide || height > MaxSide)
        return Plain("width and height are at most 4096 pixels", Status::BadRequest);
    QByteArray type = q.Text("type").toLower().toLatin1();
    // "png" or "jpg" (also as "jpeg" or a media type); anything else leaves the choice to us.
    if (type.startsWith("image/")) type = type.mid(6);
    if (type == "jpeg") type = "jpg";
    if (type != "png" && type != "jpg") type.clear();

    // The crop is used only when it is complete and not empty, as the app writes it.
    const double cx = q.Number("cropx", std::nan("")), cy = q.Number("cropy", std::nan(""));
    const double cw = q.Number("cropwidth", std::nan("")), ch = q.Number("cropheight", std::nan(""));
    const bool crop =
        std::isfinite(cx) && std::isfinite(cy) && std::isfinite(cw) && std::isfinite(ch) && cw > 0 && ch > 0;

    const QByteArray key = etagBase + '/' +
                           (crop ? QByteArray::number(cx) + ',' + QByteArray::number(cy) + ',' +
                                       QByteArray::number(cw) + ',' + QByteArray::number(ch)
                                 : QByteArray()) +
                           '/' + QByteArray::number(width) + 'x' + QByteArray::number(height) + '/' + type;
    const QByteArray etag =
        '"' + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24) + '"';
    if (Matches(request.value("If-None-Match"), etag)) return NotModified(etag);

    Encoded result;
    if (const Encoded* hit = _Scaled.object(key)) {
        result = *hit;
    } else {
        const QImage* source = Decoded(id, *info);
        if (!source) return Plain("the stored picture cannot be read", Status::InternalServerError);
        QImage picture = *source;
        if (crop) {
            const QRect want(int(std::floor(cx)), int(std::floor(cy)), int(std::ceil(cw)),
                             int(std::ceil(ch)));
            const QRect area = want.intersected(picture.rect());
            if (area.isEmpty()) return Plain("the crop lies outside the picture", Status::BadRequest);
            picture = picture.copy(area);
        }
        int w = int(width), h = int(height);
        if (w == 0 && h == 0) {
            const int longest = std::max(picture.width(), picture.height());
            const double f = longest > DefaultBound ? double(DefaultBound) / longest : 1.0;
            w = std::max(1, int(std::lround(picture.width() * f)));
            h = std::max(1, int(std::lround(picture.height() * f)));
        } else if (h == 0) {
            h = std::max(1, int(std::lround(double(w) * picture.height() / picture.width())));
        } else if (w == 0) {
            w = std::max(1, int(std::lround(double(h) * picture.width() / picture.height())));
        }
        if (w > MaxSide || h > MaxSide)
            return Plain("the kept aspect ratio gives more than 4096 pixels on a side", Status::BadRequest);
        if (picture.size() != QSize(w, h))
            picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        const bool png = type == "png" || (type.isEmpty() && picture.hasAlphaChannel());
        result.type = png ? "image/png" : "image/jpeg";
        QBuffer buffer(&result.data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, png ? "png" : "jpg");
        if (!png) {
            writer.setQuality(85);
            if (picture.hasAlphaChannel()) picture = picture.convertToFormat(QImage::Format_RGB32);
        }
        if (!writer.write(picture))
            return Plain("the picture cannot be written", Status::InternalServerError);
        buffer.close();
        const int cost = int(result.data.size());
        if (cost < _Scaled.maxCost() / 8) _Scaled.insert(key, new Encoded(result), cost);
    }
    QHttpServerResponse r(result.type, result.data);
    r.setHeader("ETag", etag);
    r.setHeader("Cache-Control", CacheControl);
    return r;
}

const QImage* ImageService::Decoded(int id, const MediaInfo& info)
{
    if (auto* cached = _Decoded.object(id); cached && cached->first == info.etag) return &cached->second;
    QByteArray data = _Store.MediaData(id);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    const qsizetype bytes = image.sizeInBytes();
    if (bytes >= _Decoded.maxCost()) {
        // Too large to cache: keep just this one for the request in hand.
        _Uncached = std::move(image);
        return &_Uncached;
    }
    _Decoded.insert(id, new std::pair<QByteArray, QImage>(info.etag, std::move(image)), int(bytes));
    return &_Decoded.object(id)->second;
}

QHttpServerResponse ImageService::Original(const QHttpServerRequest& request, int id, const MediaInfo& info)
{
    const QByteArray etag = '"' + info.etag + '"';
    if (Matches(request.value("If-None-Match"), etag)) return NotModified(etag);
    const QByteArray data = _Store.MediaData(id);
    const qint64 size = data.size();
    const QByteArray range = request.value("Range").trimmed();
    auto finish = [&](QHttpServerResponse r) {
        r.setHeader("ETag", etag);
        r.setHeader("Cache-Control", CacheControl);
        r.setHeader("Accept-Ranges", "bytes");
        return r;
    };
    if (range.isEmpty() || !range.startsWith("bytes="))
        return finish(QHttpServerResponse(info.contentType, data));
    // One range: "a-b", "a-" or "-n".
    const QByteArray wanted = range.mid(6);
    const qsizetype dash = wanted.indexOf('-');
    bool okFirst = true, okLast = true;
    qint64 first = 0, last = size - 1;
    if (dash < 0 || wanted.contains(',')) {
        okFirst = false;
    } else if (dash == 0) {
        const qint64 n = wanted.mid(1).toLongLong(&okLast);
        first = std::max<qint64>(0, size - n);
        okFirst = okLast && n > 0;
    } else {
        first = wanted.left(dash).toLongLong(&okFirst);
        if (dash + 1 < wanted.size()) last = std::min(size - 1, wanted.mid(dash + 1).toLongLong(&okLast));
    }
    if (!okFirst || !okLast || first < 0 || first >= size || last < first) {
        QHttpServerResponse r(Status::RequestRangeNotSatisfiable);
        r.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return finish(std::move(r));
    }
    QHttpServerResponse r(info.contentType, data.mid(first, last - first + 1), Status::PartialContent);
    r.setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                                     QByteArray::number(size));
    return finish(std::move(r));
}

} // namespace Tavlo::Service
