#include "StringObject.h"

#include <cstring>

namespace Tavlo::Util {

namespace {
// FNV-1a; also measures the key, so raw keys need no separate strlen.
uint32_t hashKey(const char* key, uint32_t* length)
{
    uint32_t h = 2166136261u;
    const char* p = key;
    for (; *p; ++p)
        h = (h ^ uint8_t(*p)) * 16777619u;
    *length = uint32_t(p - key);
    return h;
}

uint32_t hashKey(const char* key, uint32_t length)
{
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < length; ++i)
        h = (h ^ uint8_t(key[i])) * 16777619u;
    return h;
}
} // namespace

void StringObject::Reserve(qsizetype count)
{
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    if (capacity <= _Slots.size()) return;
    std::vector<Slot> old = std::move(_Slots);
    _Slots.assign(capacity, Slot{});
    _Count = 0;
    for (const Slot& s : old)
        if (s.key) insert(s.key, s.keyLength, s.hash, s.value);
}

void StringObject::grow()
{
    Reserve(qsizetype(_Slots.empty() ? 8 : _Slots.size()));
}

void StringObject::insert(const char* key, uint32_t length, uint32_t hash, const char* value)
{
    if ((_Count + 1) * 2 > _Slots.size()) grow();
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

const StringObject::Slot* StringObject::find(const QByteArray& key) const
{
    if (_Slots.empty()) return nullptr;
    const uint32_t length = uint32_t(key.size());
    const uint32_t hash = hashKey(key.constData(), length);
    const size_t mask = _Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = _Slots[i];
        if (!s.key) return nullptr;
        if (s.hash == hash && s.keyLength == length && std::memcmp(s.key, key.constData(), length) == 0)
            return &s;
    }
}

std::optional<QString> StringObject::Value(const QString& key) const
{
    const Slot* s = find(key.toUtf8());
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
