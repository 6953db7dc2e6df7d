/*
 * Keeps the latest settings answer and answers lookups from it. HandleResponse replaces the whole
 * set, and the getters read it on each call, so a new answer changes later results but not
 * addresses already handed out. Both address builders start from ImageServiceURL and give an empty
 * string while it is empty.
 */
#include "SettingManager.h"

#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/StringUtil.h"

#include <QUrl>
#include <stdexcept>

namespace Tavlo::BL {

namespace {
constexpr char kSettingsResponseExpected[] = "SettingsResponse is expected!";
const QString kImageServiceURLKey = QStringLiteral("ImageServiceURL");
} // namespace

void SettingManager::HandleResponse(const ServiceAccess::TransferDataPtr& data)
{
    // The cast also gives null for null data. The throw comes before the assignment, so the
    // earlier settings survive a wrong record.
    auto response = std::dynamic_pointer_cast<ServiceAccess::SettingsResponse>(data);
    if (!response) throw std::runtime_error(kSettingsResponseExpected);
    _Settings = response->Settings();
}

QString SettingManager::GetSetting(const QString& key, const QString& defaultValue) const
{
    if (_Settings) {
        if (std::optional<QString> value = _Settings->Value(key)) return *value;
    }
    return defaultValue;
}

bool SettingManager::GetBoolean(const QString& key, bool defaultValue) const
{
    // The default counts only when the key is missing: a stored "1" or an empty text reads as
    // false even with a default of true.
    const QString text = GetSetting(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString SettingManager::ImageServiceURL() const
{
    const QString& development = Util::GlobalSettings::DevelopmentImageServiceURL;
    if (!Util::StringUtil::IsNullOrEmpty(development)) return development;
    return GetSetting(kImageServiceURLKey);
}

QString SettingManager::GetImageURL(const std::optional<Util::ServiceImageData>& image, double width,
                                    double height, bool unaltered, const QString& type) const
{
    using Util::NumberText::Format;
    const QString base = ImageServiceURL();
    // Without a base the address would be relative ("?id=…") and resolve against whatever the loader takes as
    // its base; no address means no download.
    if (!image || Util::StringUtil::IsNullOrEmpty(base)) return QString();

    QString url = base + QLatin1String("?id=") + Format(image->ImageId());
    // The original is asked for by id alone, so crop, size and type are ignored here.
    if (unaltered) return url + QLatin1String("&original=true");
    if (image->HasValidCropData()) {
        url += QLatin1String("&cropX=") + Format(image->CropX()) + QLatin1String("&cropY=") +
               Format(image->CropY()) + QLatin1String("&cropWidth=") + Format(image->CropWidth()) +
               QLatin1String("&cropHeight=") + Format(image->CropHeight());
    }
    // One positive side is enough to send both: width 200 with height 0 gives
    // "&height=0&width=200".
    if (width > 0 || height > 0)
        url += QLatin1String("&height=") + Format(height) + QLatin1String("&width=") + Format(width);
    // The type is free text, so it is escaped: "a&b" goes out as "a%26b" instead of starting
    // another parameter.
    if (!Util::StringUtil::IsNullOrEmpty(type))
        url += QLatin1String("&type=") + QString::fromLatin1(QUrl::toPercentEncoding(type));
    return url;
}

QString SettingManager::GetMediaItemURL(double id) const
{
    const QString base = ImageServiceURL();
    if (Util::StringUtil::IsNullOrEmpty(base)) return QString();
    return base + QLatin1String("?id=") + Util::NumberText::Format(id) + QLatin1String("&original=true");
}

} // namespace Tavlo::BL
