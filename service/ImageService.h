#pragma once
// ImageService: pictures and media items by id at /Image.ashx. Pictures are cropped, then scaled to
// the requested pixel size (PictureScaler); originals are delivered as uploaded, with byte ranges so sound
// streams. Results carry an ETag made from the stored bytes; clients may keep them but revalidate on each
// use. One instance per worker thread: it reads through that thread's Store.
#include "HttpMessage.h"
#include "Store.h"

#include <QCache>

#include <optional>

namespace Tavlo::Service {

class ImageService
{
public:
    static constexpr int MaxSide = 4096;
    static constexpr int DefaultBound = 1024;             // longest side when no size is asked for
    static constexpr int ScaledBudget = 24 * 1024 * 1024; // bytes of encoded results kept

    explicit ImageService(Store& store);
    HttpReply Handle(const HttpRequest& request);
    // The picture type of a "type" value: "png", "jpg" (also "jpeg" or a media type) or empty, when
    // the choice is ours; nullopt for a type not made here, which is refused rather than answered in
    // another one.
    static std::optional<QByteArray> WantedType(const QString& type);

private:
    struct Encoded
    {
        QByteArray type;
        QByteArray data;
    };
    HttpReply Original(const HttpRequest& request, int id, const MediaInfo& info);

    Store& _Store;
    QCache<QByteArray, Encoded> _Scaled; // etag + parameters -> encoded result
};

} // namespace Tavlo::Service
