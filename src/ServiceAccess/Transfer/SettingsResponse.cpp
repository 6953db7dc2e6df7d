#include "SettingsResponse.h"

#include <iterator>

namespace Tavlo::ServiceAccess {

const QHash<QString, QString>& SettingsResponse::Settings() const
{
    if (!_Settings) {
        QHash<QString, QString> map;
        map.reserve(qsizetype(std::distance(_XML.Node().begin(), _XML.Node().end())));
        for (pugi::xml_node n = _XML.Node().first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            const char *key, *value;
            ReadKeyValue(n, key, value);
            map.insert(QString::fromUtf8(key), QString::fromUtf8(value)); // no value: the empty text
        }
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
