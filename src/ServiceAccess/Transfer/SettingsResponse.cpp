/*
 * Builds the settings table on demand from the record's XML and appends settings to that XML.
 */
#include "SettingsResponse.h"

namespace Tavlo::ServiceAccess {

const Util::StringObject& SettingsResponse::Settings() const
{
    if (!_Settings) _Settings = ReadKeyValueTable(""); // no value: the empty text
    return *_Settings;
}

void SettingsResponse::AddSetting(const QString& key, const QString& value)
{
    Util::XmlElement s = Element().AppendChild("Setting");
    s.SetAttribute("key", key);
    s.SetAttribute("value", value);
    // Ends references that Settings() returned earlier; the next call rebuilds the table.
    _Settings.reset();
}

} // namespace Tavlo::ServiceAccess
