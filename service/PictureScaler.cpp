// libvips (through glib) names a member "signals", which Qt defines as a keyword: it comes first.
#include <vips/vips.h>
// vips_vector_set_enabled: not pulled in by vips.h in 8.14
#include <vips/vector.h>

#include "PictureScaler.h"

#include <QCache>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace Tavlo::Service::PictureScaler {

namespace {

// Owns one reference to an image.
struct Image
{
    VipsImage* p = nullptr;
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { Reset(); }
    void Reset()
    {
        if (p) g_object_unref(p);
        p = nullptr;
    }
    // Takes the result of an operation that wrote to `next` in place of the current image (by
    // reference: it is read after the operation ran).
    bool Replace(int rc, VipsImage*& next)
    {
        if (rc != 0) return false;
        Reset();
        p = next;
        next = nullptr;
        return true;
    }
};

std::atomic<bool> started{false};

void StartOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        started = true;
        if (VIPS_INIT("tavlo-service") != 0) vips_error_exit("cannot start libvips");
        // Results are cached by the service itself; each picture worker is one request at a time.
        vips_cache_set_max(0);
        vips_concurrency_set(2);
        // The run-time compiled SIMD loops of this system's liborc (0.4.33) are not safe with several
        // picture workers building pipelines at once: the service crashed inside it within seconds
        // under mixed load, about one run in four. libvips then uses its plain C loops.
        vips_vector_set_enabled(FALSE);
    });
}

// Decoded pictures, shared by the picture workers: a picture asked for at many sizes (every device
// asks at its own) is decoded once. Each entry is a picture as decoded (upright, shrunk while
// decoded by its factor), its cost the bytes of its pixels; least recently used first out.
class DecodedPictures
{
public:
    // A new reference, or null.
    VipsImage* Find(const QByteArray& key)
    {
        std::lock_guard lock(_Lock);
        Held* held = _Kept.object(key);
        if (!held) return nullptr;
        g_object_ref(held->image);
        return held->image;
    }
    // Keeps a reference of its own.
    void Keep(const QByteArray& key, VipsImage* image, qint64 bytes)
    {
        std::lock_guard lock(_Lock);
        g_object_ref(image);
        _Kept.insert(key, new Held(image), bytes);
    }

private:
    struct Held
    {
        VipsImage* image;
        explicit Held(VipsImage* i) : image(i) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { g_object_unref(image); }
    };
    std::mutex _Lock;
    QCache<QByteArray, Held> _Kept{int(DecodedBudget)};
};

// Never destroyed: the last pictures stay reachable until the process ends, after every worker.
DecodedPictures& Decoded()
{
    static auto* decoded = new DecodedPictures;
    return *decoded;
}

Result Fail(int status, const char* message)
{
    vips_error_clear();
    return {status, QByteArray(message), {}, {}};
}

int JpegShrink(qint64 width, qint64 height, qint64 targetWidth, qint64 targetHeight)
{
    for (int s : {8, 4, 2})
        if (width / s >= targetWidth && height / s >= targetHeight) return s;
    return 1;
}

// Scales to exactly width x height, with the colour in sRGB and alpha premultiplied meanwhile (so
// transparent pixels lend no colour to the edges). A linear filter, as wide as the reduction.
bool Resize(Image& picture, int width, int height)
{
    VipsImage* next = nullptr;
    if (picture.p->Type == VIPS_INTERPRETATION_CMYK &&
        !picture.Replace(vips_colourspace(picture.p, &next, VIPS_INTERPRETATION_sRGB, nullptr), next))
        return false;
    const VipsBandFormat format = picture.p->BandFmt;
    const bool alpha = vips_image_hasalpha(picture.p);
    if (alpha && !picture.Replace(vips_premultiply(picture.p, &next, nullptr), next)) return false;
    if (!picture.Replace(vips_resize(picture.p, &next, double(width) / picture.p->Xsize, "vscale",
                                     double(height) / picture.p->Ysize, "kernel", VIPS_KERNEL_LINEAR,
                                     nullptr),
                         next))
        return false;
    if (alpha && !picture.Replace(vips_unpremultiply(picture.p, &next, nullptr), next)) return false;
    if (picture.p->BandFmt != format && !picture.Replace(vips_cast(picture.p, &next, format, nullptr), next))
        return false;
    return true;
}

} // namespace

Result Scale(const Request& r)
{
    StartOnce();
    const bool jpeg = r.contentType == "image/jpeg";
    if (!jpeg && r.contentType != "image/png") return Fail(500, "the stored picture cannot be read");
    void* data = const_cast<char*>(r.data.constData());
    const size_t size = size_t(r.data.size());

    // The header first: sizes in the picture's upright frame.
    VipsImage* next = nullptr;
    Image head;
    if (!head.Replace(jpeg ? vips_jpegload_buffer(data, size, &next, nullptr)
                           : vips_pngload_buffer(data, size, &next, nullptr),
                      next))
        return Fail(500, "the stored picture cannot be read");
    const int orientation = vips_image_get_orientation(head.p);
    const bool swapped = orientation >= 5 && orientation <= 8;
    const qint64 fullWidth = swapped ? head.p->Ysize : head.p->Xsize;
    const qint64 fullHeight = swapped ? head.p->Xsize : head.p->Ysize;
    const bool alpha = vips_image_hasalpha(head.p);
    const qint64 pixelBytes = VIPS_IMAGE_SIZEOF_PEL(head.p);
    head.Reset();

    // The crop, clipped to the picture.
    qint64 cx = 0, cy = 0, cw = fullWidth, ch = fullHeight;
    bool clipped = false;
    if (r.crop) {
        if (r.crop->x >= fullWidth || r.crop->y >= fullHeight)
            return Fail(400, "the crop lies outside the picture");
        cx = r.crop->x;
        cy = r.crop->y;
        cw = std::min(r.crop->width, fullWidth - cx);
        ch = std::min(r.crop->height, fullHeight - cy);
        clipped = cw < r.crop->width || ch < r.crop->height;
    }
    qint64 w = r.width, h = r.height;
    if (clipped && (w > 0 || h > 0)) {
        // The size asked for is that of the whole crop; only part of it exists. That part comes at
        // the scale asked for, one scale on both sides (within the size asked for), so it is
        // neither stretched to fill the size nor changed in its proportions.
        const double sx = double(w) / double(r.crop->width), sy = double(h) / double(r.crop->height);
        const double scale = w == 0 ? sy : h == 0 ? sx : std::min(sx, sy);
        w = std::max<qint64>(1, std::llround(double(cw) * scale));
        h = std::max<qint64>(1, std::llround(double(ch) * scale));
    } else if (w == 0 && h == 0) {
        const qint64 longest = std::max(cw, ch);
        const double f = longest > r.defaultBound ? double(r.defaultBound) / double(longest) : 1.0;
        w = std::max<qint64>(1, std::llround(double(cw) * f));
        h = std::max<qint64>(1, std::llround(double(ch) * f));
    } else if (h == 0) {
        h = std::max<qint64>(1, std::llround(double(w) * double(ch) / double(cw)));
    } else if (w == 0) {
        w = std::max<qint64>(1, std::llround(double(h) * double(cw) / double(ch)));
    }
    if (w > r.maxSide || h > r.maxSide)
        return Fail(400, "the kept aspect ratio gives more than 4096 pixels on a side");

    // Decode, shrunk on the way where the format allows, and turn upright. A decoded picture small
    // enough is kept whole for the next size asked of it; a larger one is read as the crop needs.
    const int shrink = jpeg ? JpegShrink(cw, ch, w, h) : 1;
    const qint64 decodedBytes =
        ((fullWidth + shrink - 1) / shrink) * ((fullHeight + shrink - 1) / shrink) * pixelBytes;
    const bool keep = !r.sourceKey.isEmpty() && decodedBytes <= DecodedBudget / 8;
    const QByteArray key = r.contentType + '/' + r.sourceKey + '/' + QByteArray::number(shrink);
    Image picture;
    if (keep) picture.p = Decoded().Find(key);
    if (!picture.p) {
        // An upright picture is read top to bottom only as far as the crop needs; turning one, or
        // keeping it, needs it whole.
        const VipsAccess access = orientation > 1 || keep ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL;
        if (!picture.Replace(
                jpeg ? vips_jpegload_buffer(data, size, &next, "shrink", shrink, "access", access, nullptr)
                     : vips_pngload_buffer(data, size, &next, "access", access, nullptr),
                next))
            return Fail(500, "the stored picture cannot be read");
        if (!picture.Replace(vips_autorot(picture.p, &next, nullptr), next))
            return Fail(500, "the stored picture cannot be read");
        if (keep) {
            VipsImage* decoded = vips_image_copy_memory(picture.p);
            if (!picture.Replace(decoded ? 0 : -1, decoded))
                return Fail(500, "the stored picture cannot be read");
            Decoded().Keep(key, picture.p, VIPS_IMAGE_SIZEOF_IMAGE(picture.p));
        }
    }
    if (r.crop || shrink > 1) {
        // In the shrunk picture's pixels; never empty, never past its edge.
        const qint64 pw = picture.p->Xsize, ph = picture.p->Ysize;
        const qint64 x = std::min(cx / shrink, pw - 1), y = std::min(cy / shrink, ph - 1);
        const qint64 right = std::min(pw, (cx + cw + shrink - 1) / shrink);
        const qint64 bottom = std::min(ph, (cy + ch + shrink - 1) / shrink);
        if (x != 0 || y != 0 || right != pw || bottom != ph) {
            if (!picture.Replace(vips_extract_area(picture.p, &next, int(x), int(y),
                                                   int(std::max<qint64>(1, right - x)),
                                                   int(std::max<qint64>(1, bottom - y)), nullptr),
                                 next))
                return Fail(500, "the picture cannot be cropped");
        }
    }
    if (picture.p->Xsize != w || picture.p->Ysize != h) {
        if (!Resize(picture, int(w), int(h))) return Fail(500, "the picture cannot be scaled");
    }
    if (picture.p->Xsize != w || picture.p->Ysize != h) return Fail(500, "the picture cannot be scaled");

    const bool png = r.type == "png" || (r.type.isEmpty() && alpha);
    if (!png && vips_image_hasalpha(picture.p)) {
        // JPEG has no alpha: the colour stays, the alpha band goes.
        if (!picture.Replace(vips_extract_band(picture.p, &next, 0, "n", picture.p->Bands - 1, nullptr),
                             next))
            return Fail(500, "the picture cannot be written");
    }
    void* out = nullptr;
    size_t outSize = 0;
    // zlib level 1: most of a PNG's cost is its compression, and a level above buys a few per cent
    // of bytes for twice the time (pictures are kept by the service and by the app once made).
    const int rc =
        png ? vips_pngsave_buffer(picture.p, &out, &outSize, "compression", 1, "strip", TRUE, nullptr)
            : vips_jpegsave_buffer(picture.p, &out, &outSize, "Q", 85, "strip", TRUE, nullptr);
    if (rc != 0) return Fail(500, "the picture cannot be written");
    Result result;
    result.contentType = png ? "image/png" : "image/jpeg";
    result.data = QByteArray(static_cast<const char*>(out), qsizetype(outSize));
    g_free(out);
    return result;
}

void ThreadEnd()
{
    if (started) vips_thread_shutdown();
}

} // namespace Tavlo::Service::PictureScaler
