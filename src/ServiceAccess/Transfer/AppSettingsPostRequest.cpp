/*
 * Writes a key-to-value map as "Setting" children of the record's element and reads such children
 * back into a map.
 */
#include "AppSettingsPostRequest.h"

namespace Tavlo::ServiceAccess {

void AppSettingsPostRequest::SetSettings(const QMap<QString, QString>& settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        Util::XmlElement s = Element().AppendChild("Setting");
        s.SetAttribute("key", it.key());
        s.SetAttribute("value", it.value());
    }
}

QMap<QString, QString> AppSettingsPostRequest::Settings() const
{
    QMap<QString, QString> out;
    // insert overwrites, so the last child with a given key wins.
    for (const Util::XmlElement& s : _XML.Children())
        out.insert(s.Attribute("key"), s.Attribute("value"));
    return out;
}

} // namespace Tavlo::ServiceAccess
