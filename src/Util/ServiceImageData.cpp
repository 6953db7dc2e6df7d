/*
 * Builds image references from settings text, from an id with a crop text, or from an XML element,
 * and writes them back as text. A crop text is joined to its id and read by Deserialize, so both
 * routes share one parser. A missing crop is held as NaN values, which the comparison and the
 * writing side treat specially.
 */
#include "ServiceImageData.h"

#include "NumberText.h"
#include "StringUtil.h"
#include "Xml.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace Tavlo::Util {

namespace {
constexpr char kNaNIdError[] = "ServiceImageData: ImageId must not be NaN!";

bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

ServiceImageData::ServiceImageData(double imageId, double cropX, double cropY, double cropWidth,
                                   double cropHeight)
    : _ImageId(imageId), _CropX(cropX), _CropY(cropY), _CropWidth(cropWidth), _CropHeight(cropHeight)
{
    if (std::isnan(imageId)) throw std::runtime_error(kNaNIdError);
}

std::optional<ServiceImageData> ServiceImageData::Deserialize(const QString& text)
{
    // Tested before parsing, because NumberText::Parse reads an empty text as 0 and the result
    // would be an image with id 0.
    if (StringUtil::IsNullOrEmpty(text)) return std::nullopt;
    const QStringList parts = text.split(u',');
    const double id = NumberText::Parse(parts.at(0));
    if (std::isnan(id)) return std::nullopt;
    if (parts.size() == 1) return ServiceImageData(id);
    // A crop part that is not a number becomes NaN; the image is still returned, without a valid
    // crop.
    if (parts.size() == 5)
        return ServiceImageData(id, NumberText::Parse(parts.at(1)), NumberText::Parse(parts.at(2)),
                                NumberText::Parse(parts.at(3)), NumberText::Parse(parts.at(4)));
    return std::nullopt;
}

std::optional<ServiceImageData> ServiceImageData::GetServiceImageData(double imageId, const QString& crop)
{
    if (imageId <= 0) return std::nullopt;
    // Id 7 with "10,20,300,200" is read as "7,10,20,300,200"; a crop without exactly four parts
    // gives no image at all.
    if (!StringUtil::IsNullOrEmpty(crop)) return Deserialize(NumberText::Format(imageId) + u',' + crop);
    return ServiceImageData(imageId);
}

std::optional<ServiceImageData> ServiceImageData::GetServiceImageDataFromImageXML(const XmlElement& element)
{
    if (!element.HasAttribute("id")) return std::nullopt;
    const double id = NumberText::Parse(element.Attribute("id"));
    if (element.HasAttribute("crop")) return GetServiceImageData(id, element.Attribute("crop"));
    return ServiceImageData(id);
}

bool ServiceImageData::HasValidCropData() const
{
    // NaN fails both comparisons, so the size test also rules out a missing width or height.
    return !std::isnan(_CropX) && !std::isnan(_CropY) && _CropWidth > 0 && _CropHeight > 0;
}

QString ServiceImageData::CropDataString() const
{
    if (!HasValidCropData()) return QStringLiteral("");
    return NumberText::Format(_CropX) + u',' + NumberText::Format(_CropY) + u',' +
           NumberText::Format(_CropWidth) + u',' + NumberText::Format(_CropHeight);
}

QString ServiceImageData::Serialize() const
{
    // An invalid crop is left out, so reading the text back yields the id with NaN crop values.
    const QString crop = CropDataString();
    return crop.isEmpty() ? NumberText::Format(_ImageId) : NumberText::Format(_ImageId) + u',' + crop;
}

// The id needs no NaN case, since the constructor rejects it.
bool operator==(const ServiceImageData& a, const ServiceImageData& b)
{
    return a._ImageId == b._ImageId && sameNumber(a._CropX, b._CropX) && sameNumber(a._CropY, b._CropY) &&
           sameNumber(a._CropWidth, b._CropWidth) && sameNumber(a._CropHeight, b._CropHeight);
}

} // namespace Tavlo::Util
