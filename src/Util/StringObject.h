#pragma once
// StringObject: an open map from text key to text value, as string tables use it. An entry can be
// present without a value (an answer element without "value"), which lookups treat as missing.
// Entries are kept as UTF-8; a table read from an answer refers to the answer's own text instead of
// copying it (SetRaw with a keep-alive), so reading a large table costs little more than parsing it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Tavlo::Util {

class StringObject
{
public:
    void Set(const QString& key, std::optional<QString> value)
    {
        _Entries.insert(key.toUtf8(), value ? Entry{value->toUtf8(), true} : Entry{});
    }
    void Set(const QString& key, const QString& value) { _Entries.insert(key.toUtf8(), Entry{value.toUtf8(), true}); }
    // Zero-copy entry: key and value (nullptr = no value) must outlive this object; see KeepAlive.
    void SetRaw(const char* key, const char* value)
    {
        _Entries.insert(QByteArray::fromRawData(key, qsizetype(qstrlen(key))),
                        value ? Entry{QByteArray::fromRawData(value, qsizetype(qstrlen(value))), true} : Entry{});
    }
    // Keeps the owner of raw entries alive as long as this table (and its copies) exist.
    void KeepAlive(std::shared_ptr<const void> owner) { _Owner = std::move(owner); }
    void Reserve(qsizetype count) { _Entries.reserve(count); }

    bool HasKey(const QString& key) const { return _Entries.contains(key.toUtf8()); }
    // The entry's text; nullopt when the key is missing or present without a value.
    std::optional<QString> Value(const QString& key) const
    {
        auto it = _Entries.constFind(key.toUtf8());
        if (it == _Entries.constEnd() || !it->hasValue)
            return std::nullopt;
        return QString::fromUtf8(it->value);
    }
    qsizetype Count() const { return _Entries.size(); }
    QStringList Keys() const
    {
        QStringList keys;
        keys.reserve(_Entries.size());
        for (auto it = _Entries.constBegin(); it != _Entries.constEnd(); ++it)
            keys.append(QString::fromUtf8(it.key()));
        return keys;
    }

private:
    struct Entry
    {
        QByteArray value;
        bool hasValue = false;
    };
    QHash<QByteArray, Entry> _Entries;
    std::shared_ptr<const void> _Owner;
};

} // namespace Tavlo::Util
