#pragma once
// ImageControl: the one way the app shows a picture, from a complete address or from a reference
// at the image service. A reference is fetched at the pixel size the control occupies (layout size
// times the scale factor, rounded down) and drawn at the inverse scale, so it covers its area pixel
// for pixel. The address is worked out once; a failed load is repeated once.
#include "ImageControlBitmap.h"
#include "Util/ServiceImageData.h"
#include "Viewer/Component/ContentControl.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Tavlo::Viewer {

class ImageControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    // For skins: the picture as an address or as the text form of a reference. Set them before the
    // control is complete; a later change is refused (traced), see SetImageURL.
    Q_PROPERTY(QString imageURL READ ImageURL WRITE setImageURLFromQml NOTIFY imageURLChanged FINAL)
    Q_PROPERTY(QString imageData READ imageDataText WRITE setImageDataFromQml NOTIFY imageDataChanged FINAL)
    Q_PROPERTY(bool sizeImage READ SizeImage WRITE SetSizeImage NOTIFY sizeImageChanged FINAL)
    Q_PROPERTY(bool isImageLoaded READ isImageLoaded NOTIFY isImageLoadedChanged FINAL)
    // The load and its retry failed: the skin shows a placeholder instead of an empty box (not for
    // a picture that fills its box, such as a screen's background, which then stays plain).
    Q_PROPERTY(bool placeholderShown READ placeholderShown NOTIFY placeholderShownChanged FINAL)

public:
    static constexpr int MAXRETRYCOUNT = 1;
    static constexpr const char* CodingStyleError =
        "ImageControl: CodingStyle: Set Images before CreationComplete. Do not Change afterwards. Use one "
        "image "
        "for one control because of possible caching.";
    static constexpr QLatin1StringView LOAD_IMAGE_START{"loadImageStart"};
    static constexpr QLatin1StringView LOAD_IMAGE_COMPLETE{"loadImageComplete"};
    static constexpr QLatin1StringView LOAD_IMAGE_FAILED{"loadImageFailed"};

    explicit ImageControl(QQuickItem* parent = nullptr);

    const std::optional<Util::ServiceImageData>& ImageData() const { return _ImageData; }
    // Both setters store the value and, once creation is complete, raise the coding-style error.
    void SetImageData(const std::optional<Util::ServiceImageData>& data);
    QString ImageURL() const { return _ImageURL; }
    void SetImageURL(const QString& url);
    bool SizeImage() const { return _SizeImage; }
    void SetSizeImage(bool on);
    // The picture fills the whole box, also where that enlarges it (the caller keeps the box in
    // the picture's proportions); otherwise it is fitted in, never enlarged.
    void SetFillsBox(bool on);
    bool isImageLoaded() const { return _IsImageLoaded; }
    bool placeholderShown() const { return _Failed && !_FillsBox; }

    // Loads again with the stored address.
    Q_INVOKABLE void ReloadImage();

    // What was asked of the image service: the pixel size put into the address (-1 when the
    // address carries no size) and whether the picture is drawn at the inverse scale.
    int RequestedWidth() const { return _RequestedWidth; }
    int RequestedHeight() const { return _RequestedHeight; }
    bool DrawsAtInverseScale() const { return _InverseScale; }
    ImageControlBitmap* Bitmap() const { return _Bitmap; }
    // True from loadImageStart until loadImageComplete or loadImageFailed.
    bool IsLoading() const { return _Loading; }

signals:
    void imageURLChanged();
    void imageDataChanged();
    void sizeImageChanged();
    void isImageLoadedChanged();
    void placeholderShownChanged();
    void loadImageStart();
    void loadImageComplete();
    void loadImageFailed();

protected:
    void InitializeControl() override;
    QStringList requiredSkinParts() const override;
    void partAdded(const QString& name, QQuickItem* part) override;
    void onCreationComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void LoadImage();
    void OnComplete();
    void OnIOError(const QString& text);
    QString imageDataText() const;
    void setImageURLFromQml(const QString& url);
    void setImageDataFromQml(const QString& text);
    void SetFailed(bool failed);

    QPointer<ImageControlBitmap> _Bitmap;
    QString _ImageURL;
    bool _SizeImage = true;
    bool _FillsBox = false;
    int _ReloadCount = 0;
    std::optional<Util::ServiceImageData> _ImageData;
    bool _IsCreated = false;
    bool _IsImageLoaded = false;
    bool _WaitingForSize = false;
    bool _Loading = false;
    bool _Failed = false;
    bool _InverseScale = false;
    int _RequestedWidth = -1;
    int _RequestedHeight = -1;
};

} // namespace Tavlo::Viewer
