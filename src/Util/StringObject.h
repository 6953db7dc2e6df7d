#pragma once
// StringObject: an open map from text key to text value, as string tables use it. An entry can be
// present without a value (an answer element without "value"), which lookups treat as missing.
// Entries are UTF-8 in one open-addressing table. A table read from an answer refers to the
// answer's own text instead of copying it (SetRaw with a keep-alive), so reading a large table
// costs little more than parsing it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Tavlo::Util {

class StringObject
{
public:
    void Set(const QString& key, std::optional<QString> value);
    void Set(const QString& key, const QString& value) { Set(key, std::optional<QString>(value)); }
    // Zero-copy entry: key and value (nullptr = no value) must outlive this object; see KeepAlive.
    // A later entry with the same key replaces an earlier one.
    void SetRaw(const char* key, const char* value);
    struct RawEntry
    {
        const char* key;
        const char* value;
    };
    // SetRaw for many entries in order, the table sized once for all of them first.
    void SetRaw(const RawEntry* entries, size_t count);
    // Keeps the owner of raw entries alive as long as this table (and its copies) exist.
    void KeepAlive(std::shared_ptr<const void> owner) { _Owner = std::move(owner); }
    void Reserve(qsizetype count);

    bool HasKey(const QString& key) const { return find(key) != nullptr; }
    // The entry's text; nullopt when the key is missing or present without a value.
    std::optional<QString> Value(const QString& key) const;
    qsizetype Count() const { return qsizetype(_Count); }
    QStringList Keys() const;

private:
    struct Slot
    {
        const char* key = nullptr; // nullptr: empty slot
        const char* value = nullptr;
        uint32_t keyLength = 0;
        uint32_t hash = 0;
    };
    const Slot* find(const QString& key) const;
    const Slot* find(const char* key, uint32_t length) const;
    void insert(const char* key, uint32_t length, uint32_t hash, const char* value);
    void place(const char* key, uint32_t length, uint32_t hash, const char* value); // with room for it
    void grow();

    std::vector<Slot> _Slots;
    size_t _Count = 0;
    std::vector<QByteArray> _Owned; // texts set as QString; their data stays put when copied
    std::shared_ptr<const void> _Owner;
};

} // namespace Tavlo::Util
