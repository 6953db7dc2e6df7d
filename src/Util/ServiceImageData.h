#pragma once
// ServiceImageData: a picture at the image service, by id, with an optional crop rectangle. Text form
// (settings and content): "id" or "id,x,y,width,height". "No image" is an empty optional.
#include <QString>
#include <limits>
#include <optional>

namespace Tavlo::Util {

class XmlElement;

class ServiceImageData
{
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // Throws std::runtime_error when imageId is NaN; crop values not given are NaN.
    explicit ServiceImageData(double imageId, double cropX = NaN, double cropY = NaN, double cropWidth = NaN,
                              double cropHeight = NaN);

    // Reads the text form; empty text, a non-numeric id or a wrong number of parts give no image.
    static std::optional<ServiceImageData> Deserialize(const QString& text);
    // An id of 0 or less gives no image; a non-empty crop text is read as "x,y,width,height".
    static std::optional<ServiceImageData> GetServiceImageData(double imageId, const QString& crop);
    // From the "id" and "crop" attributes of a content element; no "id" gives no image.
    static std::optional<ServiceImageData> GetServiceImageDataFromImageXML(const XmlElement& element);

    double ImageId() const { return _ImageId; }
    double CropX() const { return _CropX; }
    double CropY() const { return _CropY; }
    double CropWidth() const { return _CropWidth; }
    double CropHeight() const { return _CropHeight; }

    // All four crop values are numbers and the size is positive.
    bool HasValidCropData() const;
    // "x,y,width,height" for a valid crop, else empty.
    QString CropDataString() const;
    QString Serialize() const;

    // NaN crop values compare equal to each other here, so "no crop" equals "no crop".
    friend bool operator==(const ServiceImageData& a, const ServiceImageData& b);

private:
    double _ImageId;
    double _CropX;
    double _CropY;
    double _CropWidth;
    double _CropHeight;
};

} // namespace Tavlo::Util
