#pragma once
// PictureScaler: a stored PNG or JPEG cropped and scaled to an exact pixel size and encoded, through
// libvips: JPEGs are shrunk while they are decoded, only the crop is worked on, and the picture
// streams through the operations instead of being decoded whole first.
#include <QByteArray>

#include <optional>

namespace Tavlo::Service::PictureScaler {

struct Crop
{
    qint64 x = 0, y = 0, width = 0, height = 0; // whole non-negative pixels, width and height > 0
};

// Bytes of decoded pictures kept for the next size asked of them, shared by every thread; a
// picture decoding to more than an eighth of it is never kept.
constexpr qint64 DecodedBudget = 64 * 1024 * 1024;

struct Request
{
    QByteArray data;        // the stored picture
    QByteArray sourceKey;   // names these bytes (a digest) so their decoded form can be kept; empty: not kept
    QByteArray contentType; // "image/png" or "image/jpeg"
    std::optional<Crop> crop;
    qint64 width = 0, height = 0; // 0 on one side keeps the aspect ratio; on both: fit in defaultBound
    QByteArray type;              // "png", "jpg" or empty (PNG when the picture has alpha)
    int maxSide = 4096;
    int defaultBound = 1024;
};

struct Result
{
    int status = 200; // 400 for a request the picture cannot meet, 500 when it cannot be read
    QByteArray message;
    QByteArray contentType;
    QByteArray data;
};

Result Scale(const Request& request);
// Frees what libvips keeps for the calling thread; call as a worker thread ends.
void ThreadEnd();

} // namespace Tavlo::Service::PictureScaler
