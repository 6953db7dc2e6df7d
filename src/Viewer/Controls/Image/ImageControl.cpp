/*
 * Settles which address a picture is fetched from and follows the load to its end. Completed
 * creation, ReloadImage and the first real size all lead to LoadImage, which builds an address
 * from the image reference if none is set, checks its scheme and hands it to the bitmap. The
 * bitmap answers through OnComplete or OnIOError, and the latter tries again before it announces a
 * failure.
 */
#include "ImageControl.h"

#include "BL/AppSettingManager.h"
#include "ImageControlBitmap.h"
#include "Util/GlobalSettings.h"
#include "Util/StringUtil.h"
#include "Util/Trace.h"
#include "Viewer/Component/Debug.h"

#include <cmath>
#include <stdexcept>

namespace Tavlo::Viewer {

namespace {
const QString ImagePart = QStringLiteral("image");
}

ImageControl::ImageControl(QQuickItem* parent) : ContentControl(parent)
{
}

void ImageControl::SetImageData(const std::optional<Util::ServiceImageData>& data)
{
    _ImageData = data;
    emit imageDataChanged();
    if (_IsCreated) throw std::runtime_error(CodingStyleError);
}

void ImageControl::SetImageURL(const QString& url)
{
    // The value is stored and announced before the error is thrown, so a late change stays in
    // place but is not loaded until ReloadImage is called.
    _ImageURL = url;
    emit imageURLChanged();
    if (_IsCreated) throw std::runtime_error(CodingStyleError);
}

void ImageControl::SetSizeImage(bool on)
{
    if (_SizeImage == on) return;
    _SizeImage = on;
    emit sizeImageChanged();
}

QString ImageControl::imageDataText() const
{
    return _ImageData ? _ImageData->Serialize() : QString();
}

// Skins set these through bindings; a fault must not reach the QML engine.
void ImageControl::setImageURLFromQml(const QString& url)
{
    // A binding that yields the same address again stops here and does not raise the error after
    // creation.
    if (url == _ImageURL) return;
    try {
        SetImageURL(url);
    } catch (const std::exception& e) {
        Util::Trace::Write(QString::fromUtf8(e.what()));
    }
}

void ImageControl::setImageDataFromQml(const QString& text)
{
    if (text == imageDataText()) return;
    try {
        SetImageData(Util::ServiceImageData::Deserialize(text));
    } catch (const std::exception& e) {
        Util::Trace::Write(QString::fromUtf8(e.what()));
    }
}

void ImageControl::InitializeControl()
{
    // Set directly: a content image is given before creation by definition.
    const Util::XmlElement& element = ContentElement();
    // Both forms may end up filled. The address then wins, because LoadImage turns to the
    // reference only when the address is empty.
    _ImageURL = OwnText(element).trimmed();
    _ImageData = Util::ServiceImageData::GetServiceImageDataFromImageXML(element);
}

QStringList ImageControl::requiredSkinParts() const
{
    return {ImagePart};
}

void ImageControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name != ImagePart) return;
    _Bitmap = qobject_cast<ImageControlBitmap*>(part);
    if (!_Bitmap) return;
    connect(_Bitmap, &ImageControlBitmap::completed, this, &ImageControl::OnComplete);
    connect(_Bitmap, &ImageControlBitmap::ioError, this, &ImageControl::OnIOError);
    // SetFillsBox may have been called before the skin part existed, so the stored value is passed
    // on now.
    _Bitmap->SetFillsBox(_FillsBox);
}

void ImageControl::SetFillsBox(bool on)
{
    // placeholderShown is derived from _Failed and _FillsBox, so it is compared before and after
    // the change. After a failed load, turning the fill on flips it from true to false and
    // signals; without a failure nothing is emitted.
    const bool shown = placeholderShown();
    _FillsBox = on;
    if (_Bitmap) _Bitmap->SetFillsBox(on);
    if (placeholderShown() != shown) emit placeholderShownChanged();
}

void ImageControl::SetFailed(bool failed)
{
    const bool shown = placeholderShown();
    _Failed = failed;
    if (placeholderShown() != shown) emit placeholderShownChanged();
}

void ImageControl::onCreationComplete()
{
    ContentControl::onCreationComplete();
    // Must be set before LoadImage, which returns at once without it. From here on the setters for
    // address and reference throw.
    _IsCreated = true;
    LoadImage();
}

void ImageControl::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    ContentControl::geometryChange(newGeometry, oldGeometry);
    // One positive side is enough, matching the test in LoadImage that waits only while both are 0
    // or less. The flag is cleared first, so later size changes do not load again.
    if (_WaitingForSize && (newGeometry.width() > 0 || newGeometry.height() > 0)) {
        _WaitingForSize = false;
        LoadImage();
    }
}

void ImageControl::ReloadImage()
{
    LoadImage();
}

void ImageControl::LoadImage()
{
    if (!_IsCreated) return;
    // The address built here is stored in _ImageURL, so a later call skips this block and asks for
    // the same pixel size even if the control has been resized since.
    if (Util::StringUtil::IsNullOrEmpty(_ImageURL) && _ImageData) {
        const double scale = Util::GlobalSettings::GetCurrentScaleFactor();
        if (_SizeImage && width() <= 0 && height() <= 0) {
            // Not laid out yet: a size of 0 by 0 would fetch the picture at full size. The
            // first size the layout gives is the one asked for.
            _WaitingForSize = true;
            return;
        }
        _InverseScale = true;
        if (_Bitmap) _Bitmap->setImageScale(1.0 / scale);
        auto& settings = BL::AppSettingManager::Instance();
        if (_SizeImage) {
            // At a scale of 1.5, a control of 101 by 50 asks for 151 by 75 pixels (151.5 rounded
            // down). Drawn at 1/1.5, that covers about 100.7 by 50.
            _RequestedWidth = int(std::floor(width() * scale));
            _RequestedHeight = int(std::floor(height() * scale));
            _ImageURL = settings.GetImageURL(_ImageData, _RequestedWidth, _RequestedHeight);
        } else {
            _ImageURL = settings.GetImageURL(_ImageData);
        }
        emit imageURLChanged();
    }
    if (Util::StringUtil::IsNullOrEmpty(_ImageURL)) return;
    // Addresses come from the service's content: only web addresses are fetched, never a file or
    // another scheme of this device.
    const QString scheme = QUrl(_ImageURL).scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        Util::Trace::Write(QStringLiteral("ImageControl::LoadImage: not a web address: ") + _ImageURL);
        // Fails at once, without loadImageStart and without a retry, since the same address would
        // be refused again.
        SetFailed(true);
        emit loadImageFailed();
        return;
    }
    // Each call gets its own retry, however the previous load ended.
    _ReloadCount = 0;
    _Loading = true;
    SetFailed(false);
    Util::Trace::Write(QStringLiteral("ImageControl::LoadImage: ") + _ImageURL);
    emit loadImageStart();
    if (_Bitmap) {
        // Emptied first so that setting the address is a change of source even when it is the same
        // one, as on a reload.
        _Bitmap->setSource(QUrl());
        _Bitmap->setSource(QUrl(_ImageURL));
    }
}

void ImageControl::OnComplete()
{
    _Loading = false;
    // isImageLoaded turns true with the first success and stays so through later reloads, while
    // loadImageComplete goes out for each finished load.
    if (!_IsImageLoaded) {
        _IsImageLoaded = true;
        emit isImageLoadedChanged();
    }
    emit loadImageComplete();
}

void ImageControl::OnIOError(const QString& text)
{
    Util::Trace::Write(QStringLiteral("ImageControl::onIOError: ") + _ImageURL + QStringLiteral(" Error: ") +
                       text);
    if (Util::GlobalSettings::DebugEnabled) Debug::ShowDebugMessageBox(text);
    // With MAXRETRYCOUNT at 1, the first error finds a count of 0, raises it to 1 and loads again;
    // the second finds 1 and falls through to the failure. _Loading stays true during the retry,
    // and loadImageStart is not sent again.
    if (_ReloadCount < MAXRETRYCOUNT) {
        ++_ReloadCount;
        if (_Bitmap) {
            _Bitmap->setSource(QUrl());
            _Bitmap->setSource(QUrl(_ImageURL));
        }
        return;
    }
    _Loading = false;
    SetFailed(true);
    emit loadImageFailed();
}

} // namespace Tavlo::Viewer
