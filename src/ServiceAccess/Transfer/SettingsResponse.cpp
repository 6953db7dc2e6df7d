#include "SettingsResponse.h"

#include <vector>

namespace Tavlo::ServiceAccess {

const QHash<QString, QString>& SettingsResponse::Settings() const
{
    if (!_Settings) {
        // Gathered first so that the map is sized once.
        std::vector<std::pair<const char*, const char*>> entries;
        entries.reserve(64);
        ForEachKeyValue(_XML.Node(), [&](const char* key, const char* value) { entries.emplace_back(key, value); });
        QHash<QString, QString> map;
        map.reserve(qsizetype(entries.size()));
        for (const auto& [key, value] : entries)
            map.insert(QString::fromUtf8(key), QString::fromUtf8(value)); // no value: the empty text
        _Settings = std::move(map);
    }
    return *_Settings;
}

void SettingsResponse::AddSetting(const QString& key, const QString& value)
{
    Util::XmlElement s = Element().AppendChild("Setting");
    s.SetAttribute("key", key);
    s.SetAttribute("value", value);
    _Settings.reset();
}

} // namespace Tavlo::ServiceAccess
