#pragma once
// SettingManager: holds the key-value settings of the last settings answer and builds the image and media
// addresses of the image service from them.
#include "ServiceAccess/Transfer/TransferData.h"
#include "Util/ServiceImageData.h"
#include "Util/StringObject.h"

#include <QObject>
#include <QString>
#include <optional>

namespace Tavlo::BL {

class SettingManager : public QObject
{
    Q_OBJECT

public:
    // The settings request's callback; throws "SettingsResponse is expected!" for another record.
    virtual void HandleResponse(const ServiceAccess::TransferDataPtr& data);

    // The setting's text when the last answer holds the key (even when empty), else the default.
    QString GetSetting(const QString& key, const QString& defaultValue = QString()) const;
    // True exactly when GetSetting(key, "true"/"false") reads "true" in any letter case.
    bool GetBoolean(const QString& key, bool defaultValue = false) const;
    bool HasSettings() const { return _Settings.has_value(); }

    // The development override when set, else the "ImageServiceURL" setting.
    QString ImageServiceURL() const;
    // Empty without an image, and empty while no image service address is known.
    QString GetImageURL(const std::optional<Util::ServiceImageData>& image, double width = 0,
                        double height = 0, bool unaltered = false, const QString& type = QString()) const;
    QString GetMediaItemURL(double id) const;

protected:
    explicit SettingManager(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<Util::StringObject> _Settings; // none until the first answer
};

} // namespace Tavlo::BL
