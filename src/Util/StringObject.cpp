#include "StringObject.h"

#include <cstring>

namespace Tavlo::Util {

namespace {
constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

inline uint64_t mix(uint64_t h, uint64_t word)
{
    h = (h ^ word) * kMul;
    return h ^ (h >> 32);
}

inline uint64_t load64(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline uint64_t load32(const char* p)
{
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// Eight bytes per step, the last step overlapping the one before; short keys are read in two
// overlapping halves. The key's length is part of the hash, so overlapping reads stay distinct.
uint32_t hashKey(const char* key, uint32_t length)
{
    uint64_t h = kMul ^ length;
    if (length >= 8) {
        uint32_t i = 0;
        for (; i + 8 <= length; i += 8)
            h = mix(h, load64(key + i));
        if (i < length) h = mix(h, load64(key + length - 8));
    } else if (length >= 4) {
        h = mix(h, load32(key) | load32(key + length - 4) << 32);
    } else if (length > 0) {
        h = mix(h, uint64_t(uint8_t(key[0])) | uint64_t(uint8_t(key[length / 2])) << 8 |
                       uint64_t(uint8_t(key[length - 1])) << 16);
    }
    // Final avalanche, so that the low bits the table indexes with depend on every byte.
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ull;
    return uint32_t(h ^ (h >> 33));
}

uint32_t hashKey(const char* key, uint32_t* length)
{
    *length = uint32_t(std::strlen(key));
    return hashKey(key, *length);
}
} // namespace

void StringObject::Reserve(qsizetype count)
{
    // At most two thirds full, so probe runs stay short.
    size_t capacity = 16;
    while (capacity * 2 < size_t(count) * 3)
        capacity *= 2;
    if (capacity <= _Slots.size()) return;
    std::vector<Slot> old = std::move(_Slots);
    _Slots.assign(capacity, Slot{});
    _Count = 0;
    for (const Slot& s : old)
        if (s.key) place(s.key, s.keyLength, s.hash, s.value);
}

void StringObject::grow()
{
    Reserve(qsizetype(_Slots.empty() ? 8 : _Slots.size()));
}

void StringObject::insert(const char* key, uint32_t length, uint32_t hash, const char* value)
{
    if ((_Count + 1) * 3 > _Slots.size() * 2) grow();
    place(key, length, hash, value);
}

void StringObject::place(const char* key, uint32_t length, uint32_t hash, const char* value)
{
    const size_t mask = _Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& s = _Slots[i];
        if (!s.key) {
            s = Slot{key, value, length, hash};
            ++_Count;
            return;
        }
        if (s.hash == hash && s.keyLength == length && std::memcmp(s.key, key, length) == 0) {
            s.value = value; // the later entry wins
            return;
        }
    }
}

void StringObject::SetRaw(const char* key, const char* value)
{
    uint32_t length = 0;
    const uint32_t hash = hashKey(key, &length);
    insert(key, length, hash, value);
}

void StringObject::SetRaw(const RawEntry* entries, size_t count)
{
    if (count == 0) return;
    // Sized once, so no entry can make the table grow: each is placed without the load check.
    Reserve(qsizetype(_Count + count));
    for (const RawEntry *e = entries, *end = entries + count; e != end; ++e) {
        uint32_t length = 0;
        const uint32_t hash = hashKey(e->key, &length);
        place(e->key, length, hash, e->value);
    }
}

void StringObject::Set(const QString& key, std::optional<QString> value)
{
    // Moving a QByteArray keeps its data in place, so pointers stay valid as _Owned grows.
    _Owned.push_back(key.toUtf8());
    const char* k = _Owned.back().constData();
    const uint32_t length = uint32_t(_Owned.back().size());
    const char* v = nullptr;
    if (value) {
        _Owned.push_back(value->toUtf8());
        v = _Owned.back().constData();
    }
    insert(k, length, hashKey(k, length), v);
}

const StringObject::Slot* StringObject::find(const char* key, uint32_t length) const
{
    if (_Slots.empty()) return nullptr;
    const uint32_t hash = hashKey(key, length);
    const size_t mask = _Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = _Slots[i];
        if (!s.key) return nullptr;
        if (s.hash == hash && s.keyLength == length && std::memcmp(s.key, key, length) == 0) return &s;
    }
}

const StringObject::Slot* StringObject::find(const QString& key) const
{
    // Keys are ASCII in practice: those are looked up without building a QByteArray.
    char ascii[64];
    const qsizetype length = key.size();
    if (length <= qsizetype(sizeof ascii)) {
        const ushort* text = key.utf16();
        qsizetype i = 0;
        for (; i < length && text[i] < 0x80; ++i)
            ascii[i] = char(text[i]);
        if (i == length) return find(ascii, uint32_t(length));
    }
    const QByteArray utf8 = key.toUtf8();
    return find(utf8.constData(), uint32_t(utf8.size()));
}

std::optional<QString> StringObject::Value(const QString& key) const
{
    const Slot* s = find(key);
    if (!s || !s->value) return std::nullopt;
    return QString::fromUtf8(s->value);
}

QStringList StringObject::Keys() const
{
    QStringList keys;
    keys.reserve(qsizetype(_Count));
    for (const Slot& s : _Slots)
        if (s.key) keys.append(QString::fromUtf8(s.key, qsizetype(s.keyLength)));
    return keys;
}

} // namespace Tavlo::Util
