#pragma once
// ImageService: pictures and media items by id at /Image.ashx. Pictures are cropped, then scaled to
// the requested pixel size; originals are delivered as uploaded, with byte ranges so sound streams.
// Results carry an ETag and may be cached by the client for a day.
#include "Store.h"

#include <QCache>
#include <QHttpServerResponse>
#include <QImage>
#include <QUrlQuery>

class QHttpServerRequest;

namespace Tavlo::Service {

class ImageService
{
public:
    static constexpr int MaxSide = 4096;
    static constexpr int DefaultBound = 1024;

    explicit ImageService(Store& store);
    QHttpServerResponse Handle(const QHttpServerRequest& request);

private:
    struct Encoded
    {
        QByteArray type;
        QByteArray data;
    };
    QHttpServerResponse Original(const QHttpServerRequest& request, int id, const MediaInfo& info);
    const QImage* Decoded(int id, const MediaInfo& info);

    Store& _Store;
    QCache<int, std::pair<QByteArray, QImage>> _Decoded; // id -> (etag, picture)
    QImage _Uncached;
    QCache<QByteArray, Encoded> _Scaled; // etag + parameters -> encoded result
};

} // namespace Tavlo::Service
