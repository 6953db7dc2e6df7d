/*
 * Answers picture requests from the store, either with a media item's stored bytes, whole or one
 * byte range, or with a cropped, resized or converted picture. Handle checks the id first and
 * sends original=true to Original. For the rest it checks the parameters and builds one key from
 * them and the item's tag. That key names the entry in the scaled cache and is hashed into the
 * ETag, so a client that already holds the result gets a 304 before any picture data is loaded.
 * PictureScaler runs only on a cache miss.
 */
#include "ImageService.h"

#include "SharedFiles.h"

#include "PictureScaler.h"

#include <QCryptographicHash>

namespace Tavlo::Service {

namespace {

// Kept by the client but asked for again on each use with its ETag: an unchanged picture is a 304
// without a body, a redrawn one (other bytes, so another tag) is seen by the next request.
constexpr char CacheControl[] = "public, max-age=0, must-revalidate";

HttpReply Plain(const QByteArray& text, int status)
{
    return HttpReply::Text(text + '\n', status);
}

HttpReply WithValidators(HttpReply r, const QByteArray& etag)
{
    r.headers.append({QByteArrayLiteral("ETag"), etag});
    r.headers.append({QByteArrayLiteral("Cache-Control"), QByteArray(CacheControl)});
    return r;
}

// True when one of the client's tags (If-None-Match) is ours.
bool Matches(const QByteArray& ifNoneMatch, const QByteArray& etag)
{
    if (ifNoneMatch.isEmpty()) return false;
    for (QByteArray tag : ifNoneMatch.split(',')) {
        tag = tag.trimmed();
        // If-None-Match compares weakly, so W/"abc" from a client matches our "abc". The quotes
        // are part of the comparison, so callers pass the tag with them.
        if (tag.startsWith("W/")) tag = tag.mid(2);
        if (tag == "*" || tag == etag) return true;
    }
    return false;
}

HttpReply NotModified(const QByteArray& etag)
{
    return WithValidators(HttpReply{304, {}, {}, {}}, etag);
}

// Case-insensitive view of the query, as the keys come from several writers.
struct Query
{
    QHash<QString, QString> items;
    explicit Query(const QUrlQuery& q)
    {
        // Keys are stored in lower case, so Has, Text and Whole must be given lower-case names.
        // When a key is repeated the last one wins: Width=100&width=200 gives 200.
        for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
            items.insert(k.toLower(), v);
    }
    bool Has(const char* key) const { return items.contains(QLatin1String(key)); }
    QString Text(const char* key) const { return items.value(QLatin1String(key)); }
    // A whole number 0..2147483647 written in decimal digits; fallback when absent, nullopt when
    // present in any other form (signs, fractions, exponents, values out of range).
    std::optional<qint64> Whole(const char* key, std::optional<qint64> fallback) const
    {
        auto it = items.constFind(QLatin1String(key));
        if (it == items.constEnd()) return fallback;
        const QString& text = *it;
        // Ten digits hold the largest allowed value and keep the sum below far from overflowing
        // qint64. Leading zeros count towards the ten. A key present with an empty value is
        // refused and does not get the fallback.
        if (text.isEmpty() || text.size() > 10) return std::nullopt;
        qint64 value = 0;
        for (QChar c : text) {
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 2147483647) return std::nullopt;
        return value;
    }
};

} // namespace

ImageService::ImageService(Store& store) : _Store(store)
{
    // Costs are the byte sizes given to insert in Handle, so the budget is in bytes of encoded
    // pictures.
    _Scaled.setMaxCost(ScaledBudget);
}

HttpReply ImageService::Handle(const HttpRequest& request)
{
    const Query q(request.query);
    const std::optional<qint64> idValue = q.Whole("id", std::nullopt);
    // A missing id has no fallback and so ends here like a malformed one. Whole stops at
    // 2147483647, which makes the cast to int below lossless.
    if (!idValue || *idValue < 1) return Plain("id must be a positive whole number", 400);
    const int id = int(*idValue);
    const std::optional<MediaInfo> info = _Store.Media(id);
    if (!info) return Plain("no picture or media item with that id", 404);
    const QByteArray etagBase = info->etag;

    if (q.Text("original").compare(u"true", Qt::CaseInsensitive) == 0) return Original(request, id, *info);
    // Media of other kinds can only be fetched as stored, so this test has to follow the
    // original=true branch.
    if (!info->contentType.startsWith("image/")) return Plain("not a picture; ask for original=true", 400);

    const std::optional<qint64> widthValue = q.Whole("width", 0), heightValue = q.Whole("height", 0);
    if (!widthValue || !heightValue) return Plain("width and height must be whole numbers of pixels", 400);
    const qint64 width = *widthValue, height = *heightValue;
    if (width > MaxSide || height > MaxSide) return Plain("width and height are at most 4096 pixels", 400);
    const std::optional<QByteArray> wantedType = WantedType(q.Text("type"));
    if (!wantedType) return Plain("type is png or jpg", 400);
    const QByteArray type = *wantedType;

    // The crop is used only when it is complete and not empty, as the app writes it.
    const bool anyCrop = q.Has("cropx") || q.Has("cropy") || q.Has("cropwidth") || q.Has("cropheight");
    // The fallbacks make an incomplete crop fail the test below: cropx=10&cropy=10 alone leaves cw
    // and ch at 0, and the whole picture is used. A value that is present but malformed is a 400
    // instead.
    const std::optional<qint64> cx = q.Whole("cropx", -1), cy = q.Whole("cropy", -1);
    const std::optional<qint64> cw = q.Whole("cropwidth", 0), ch = q.Whole("cropheight", 0);
    if (anyCrop && (!cx || !cy || !cw || !ch))
        return Plain("cropX, cropY, cropWidth and cropHeight must be whole numbers of pixels", 400);
    const bool crop = anyCrop && *cx >= 0 && *cy >= 0 && *cw > 0 && *ch > 0;

    // Everything that changes the result must be in this key, or two different pictures would
    // share a cache entry and an ETag. With the tag abc, a crop of 10,20,30,40, width 200 and no
    // height, png gives abc/10,20,30,40/200x0/png; without the crop it is abc//200x0/png.
    const QByteArray key = etagBase + '/' +
                           (crop ? QByteArray::number(*cx) + ',' + QByteArray::number(*cy) + ',' +
                                       QByteArray::number(*cw) + ',' + QByteArray::number(*ch)
                                 : QByteArray()) +
                           '/' + QByteArray::number(width) + 'x' + QByteArray::number(height) + '/' + type;
    const QByteArray etag =
        '"' + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24) + '"';
    if (Matches(request.Header("if-none-match"), etag)) return NotModified(etag);

    Encoded result;
    if (const Encoded* hit = _Scaled.object(key)) {
        // Copied because the cache owns the entry and may delete it on a later insert.
        result = *hit;
    } else {
        PictureScaler::Request job;
        job.data = _Store.MediaData(id);
        job.sourceKey = etagBase;
        job.contentType = info->contentType;
        if (crop) job.crop = PictureScaler::Crop{*cx, *cy, *cw, *ch};
        job.width = width;
        job.height = height;
        job.type = type;
        job.maxSide = MaxSide;
        job.defaultBound = DefaultBound;
        PictureScaler::Result scaled = PictureScaler::Scale(job);
        // Failures return before the insert, so they are not cached and the next request tries
        // again.
        if (scaled.status != 200) return Plain(scaled.message, scaled.status);
        result.type = scaled.contentType;
        result.data = std::move(scaled.data);
        const int cost = int(result.data.size());
        // A result of an eighth of the budget or more is sent but not kept, so that one large
        // picture cannot push out many small ones. The cache takes ownership of the new object.
        if (cost < _Scaled.maxCost() / 8) _Scaled.insert(key, new Encoded(result), cost);
    }
    return WithValidators(HttpReply{200, result.type, result.data, {}}, etag);
}

// Reduces the spellings of a type to one, so that image/JPEG, jpeg and jpg share a cache key. An
// absent type comes back as an empty array, which is valid; nullopt means an unsupported one.
std::optional<QByteArray> ImageService::WantedType(const QString& text)
{
    QByteArray type = text.toLower().toLatin1();
    if (type.startsWith("image/")) type = type.mid(6);
    if (type == "jpeg") type = "jpg";
    if (!type.isEmpty() && type != "png" && type != "jpg") return std::nullopt;
    return type;
}

HttpReply ImageService::Original(const HttpRequest& request, int id, const MediaInfo& info)
{
    const QByteArray etag = '"' + info.etag + '"';
    if (Matches(request.Header("if-none-match"), etag)) return NotModified(etag);
    // The tag is part of the key, so an item whose tag has changed does not get bytes kept under
    // the old one.
    const QByteArray data = SharedFiles::Process().Get("media/" + QByteArray::number(id) + '/' + info.etag,
                                                       [&] { return _Store.MediaData(id); });
    const qint64 size = data.size();
    const QByteArray range = request.Header("range").trimmed();
    // Puts the validators and Accept-Ranges on the 200, 206 and 416 replies alike.
    auto finish = [&](HttpReply r) {
        r = WithValidators(std::move(r), etag);
        r.headers.append({QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes")});
        return r;
    };
    if (range.isEmpty() || !range.startsWith("bytes="))
        return finish(HttpReply{200, info.contentType, data, {}});
    // One range: "a-b", "a-" or "-n".
    const QByteArray wanted = range.mid(6);
    const qsizetype dash = wanted.indexOf('-');
    bool okFirst = true, okLast = true;
    qint64 first = 0, last = size - 1;
    if (dash < 0 || wanted.contains(',')) {
        okFirst = false;
    } else if (dash == 0) {
        const qint64 n = wanted.mid(1).toLongLong(&okLast);
        // The last n bytes: for a size of 1000, "-200" gives 800 to 999. An n larger than the file
        // starts at 0 and so covers all of it.
        first = std::max<qint64>(0, size - n);
        okFirst = okLast && n > 0;
    } else {
        first = wanted.left(dash).toLongLong(&okFirst);
        // An end past the file is cut to its last byte: "900-5000" of 1000 bytes becomes 900 to
        // 999. With "a-" last keeps its initial value, the end of the file.
        if (dash + 1 < wanted.size()) last = std::min(size - 1, wanted.mid(dash + 1).toLongLong(&okLast));
    }
    // An empty file has no valid range, since first is never below a size of 0. The 416 tells the
    // client the actual size.
    if (!okFirst || !okLast || first < 0 || first >= size || last < first) {
        HttpReply r{416, {}, {}, {}};
        r.headers.append({QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(size)});
        return finish(std::move(r));
    }
    HttpReply r{206, info.contentType, data, {}};
    // The body stays the whole file and these two fields select the part to send. Both ends are
    // inclusive, hence the + 1: 900 to 999 is 100 bytes.
    r.bodyFrom = first;
    r.bodyLength = last - first + 1;
    r.headers.append({QByteArrayLiteral("Content-Range"), "bytes " + QByteArray::number(first) + '-' +
                                                              QByteArray::number(last) + '/' +
                                                              QByteArray::number(size)});
    return finish(std::move(r));
}

} // namespace Tavlo::Service
