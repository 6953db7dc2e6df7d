#pragma once
// StringObject: an open map from text key to text value, as string tables use it. An entry can be
// present without a value (an answer element without "value"), which lookups treat as missing.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Tavlo::Util {

class StringObject
{
public:
    void Set(const QString& key, std::optional<QString> value) { _Entries.insert(key, std::move(value)); }
    void Set(const QString& key, const QString& value) { _Entries.insert(key, value); }
    bool HasKey(const QString& key) const { return _Entries.contains(key); }
    // The entry's text; nullopt when the key is missing or present without a value.
    std::optional<QString> Value(const QString& key) const
    {
        auto it = _Entries.constFind(key);
        return it == _Entries.constEnd() ? std::nullopt : *it;
    }
    qsizetype Count() const { return _Entries.size(); }
    QStringList Keys() const { return _Entries.keys(); }

private:
    QHash<QString, std::optional<QString>> _Entries;
};

} // namespace Tavlo::Util
