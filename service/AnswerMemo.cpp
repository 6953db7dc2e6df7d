#include "AnswerMemo.h"

#include "Soap.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace Tavlo::Service {

namespace {

constexpr qsizetype EntryOverhead = 256; // bytes of bookkeeping counted for each entry

struct Span
{
    qsizetype start = 0, size = 0;
};

bool SafeInValue(char c)
{
    // Printable ASCII that means the same inside any quoted attribute value and never ends one.
    return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '&' && c != '<' && c != '>';
}

qsizetype IndexOf(QByteArrayView text, QByteArrayView word, qsizetype from)
{
    const void* hit = memmem(text.data() + from, size_t(text.size() - from), word.data(), size_t(word.size()));
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

// Where the value of the device's Identifier attribute stands in a text, when replacing it by any
// other such value changes nothing else a parser sees. That holds when the name occurs exactly once
// in the whole text (names are always literal, so the parser's attribute is that one) and the value
// is a plain run of characters that need no escaping, between two equal quotes. In an envelope the
// batch is escaped text, so its quotes may be written as references (escapedQuotes). Whether it is
// the attribute of the batch's credentials is for the caller to confirm against what was parsed.
std::optional<Span> DeviceValue(QByteArrayView text, bool escapedQuotes)
{
    constexpr QByteArrayView name("Identifier=");
    const QByteArrayView word = name.first(name.size() - 1);
    const qsizetype at = IndexOf(text, word, 0);
    if (at <= 0 || IndexOf(text, word, at + 1) >= 0) return std::nullopt;
    const char before = text[at - 1];
    if (before != ' ' && before != '\t' && before != '\n' && before != '\r') return std::nullopt;
    QByteArrayView rest = text.sliced(at);
    if (!rest.startsWith(name)) return std::nullopt;
    rest = rest.sliced(name.size());
    QByteArrayView quote;
    for (QByteArrayView q : {QByteArrayView("\""), QByteArrayView("'"), QByteArrayView("&quot;"), QByteArrayView("&apos;")}) {
        if (q.size() > 1 && !escapedQuotes) break;
        if (rest.startsWith(q)) {
            quote = q;
            break;
        }
    }
    if (quote.isEmpty()) return std::nullopt;
    const qsizetype start = at + name.size() + quote.size();
    qsizetype p = start;
    while (p < text.size() && p - start <= AnswerMemo::DeviceLimit && SafeInValue(text[p]))
        ++p;
    const qsizetype size = p - start;
    if (size == 0 || size > AnswerMemo::DeviceLimit || !text.sliced(p).startsWith(quote)) return std::nullopt;
    return Span{start, size};
}

// head, then text without [span] marked by where the cut was: two texts share such a key only when
// they differ in nothing but the cut-out value.
QByteArray CutKey(std::initializer_list<QByteArrayView> head, QByteArrayView text, Span span)
{
    char where[24];
    char* end = std::to_chars(where, where + sizeof where - 1, span.start).ptr;
    *end++ = '\n';
    const qsizetype whereSize = end - where;
    qsizetype size = whereSize + text.size() - span.size;
    for (QByteArrayView part : head)
        size += part.size();
    QByteArray key;
    key.reserve(size);
    for (QByteArrayView part : head)
        key.append(part);
    key.append(where, whereSize);
    key.append(text.first(span.start));
    key.append(text.sliced(span.start + span.size));
    return key;
}

} // namespace

AnswerMemo::Key AnswerMemo::KeyOf(const QString& host, const QByteArray& batchText)
{
    Key key;
    if (batchText.size() > ArgumentLimit) return key;
    const QByteArray h = host.toUtf8(); // a checked host holds no line break
    key.own.reserve(h.size() + batchText.size() + 2);
    key.own.append('O').append(h).append('\n').append(batchText);
    if (const auto span = DeviceValue(batchText, false)) {
        key.shared = CutKey({"S", h, "\n"}, batchText, *span);
        key.device = QString::fromLatin1(batchText.constData() + span->start, span->size);
    }
    return key;
}

AnswerMemo::RawKey AnswerMemo::RawKeyOf(const QString& host, const QByteArray& action, const QByteArray& body)
{
    RawKey key;
    if (body.size() > ArgumentLimit) return key;
    const auto span = DeviceValue(body, true);
    if (!span) return key;
    char actionSize[24];
    char* end = std::to_chars(actionSize, actionSize + sizeof actionSize - 1, action.size()).ptr;
    *end++ = '\n';
    key.key = CutKey({"R", host.toUtf8(), "\n", QByteArrayView(actionSize, end - actionSize), action}, body, *span);
    key.device = QString::fromLatin1(body.constData() + span->start, span->size);
    key.start = span->start;
    key.size = span->size;
    return key;
}

bool AnswerMemo::RawCutHolds(const RawKey& raw, const QString& host, const QByteArray& action,
                             const QByteArray& body, const Key& key)
{
    // The cut value is read as the device when another value in its place is read as that device
    // and nothing else changes: then it stands in the text of the batch, where any plain value
    // reads as itself (anywhere else, as in a comment or another attribute, the batch would not
    // change at all).
    if (raw.key.isEmpty() || key.shared.isEmpty() || raw.device != key.device) return false;
    const QByteArray probe = raw.device == u'x' ? QByteArrayLiteral("y") : QByteArrayLiteral("x");
    QByteArray other = body;
    other.replace(raw.start, raw.size, probe);
    const Soap::Request read = Soap::ReadRequest(other, action);
    if (!read.ok) return false;
    const Key probed = KeyOf(host, read.argument);
    return probed.device == QLatin1String(probe) && probed.shared == key.shared;
}

AnswerMemo::AnswerMemo(qsizetype budgetBytes)
{
    _Entries.setMaxCost(budgetBytes);
}

AnswerMemo::Hit AnswerMemo::Find(const QByteArray& key)
{
    if (key.isEmpty()) return nullptr;
    std::lock_guard lock(_Mutex);
    const Hit* hit = _Entries.object(key);
    return hit ? *hit : nullptr;
}

AnswerMemo::Hit AnswerMemo::Keep(const Key& key, const AnswerBasis& basis, QByteArray answer)
{
    if (key.own.isEmpty()) return nullptr;
    std::lock_guard lock(_Mutex);
    if (!basis.reusable) {
        if (_Entries.remove(key.own)) ++_Generation;
        return nullptr;
    }
    // Shared only when the parser read the same device id as was cut out, so the cut was the
    // credentials' Identifier.
    const bool shared = !key.shared.isEmpty() && basis.device == key.device && basis.SameForEveryDevice();
    const QByteArray& k = shared ? key.shared : key.own;
    const qsizetype cost = answer.size() + k.size() + EntryOverhead;
    auto entry = std::make_shared<const Entry>(Entry{basis, std::move(answer)});
    _Entries.insert(k, new Hit(entry), cost);
    ++_Generation;
    return shared ? entry : nullptr;
}

namespace {
// What a thread found last by raw key. Only entries with answers up to RecentAnswerLimit are
// remembered in the slots, so what a thread holds on to beyond the budget stays small.
struct Recent
{
    const AnswerMemo* memo = nullptr;
    quint64 generation = 0;
    QByteArray key;
    AnswerMemo::Hit hit;
};
constexpr qsizetype RecentAnswerLimit = 256 * 1024;
thread_local std::array<Recent, 4> recent;
thread_local size_t nextRecent = 0;
thread_local AnswerMemo::Hit lastLarge;
} // namespace

const AnswerMemo::Hit* AnswerMemo::FindRaw(const QByteArray& rawKey)
{
    if (rawKey.isEmpty()) return nullptr;
    const quint64 generation = _Generation.load(std::memory_order_acquire);
    for (const Recent& r : recent)
        if (r.memo == this && r.generation == generation && r.key == rawKey) return &r.hit;
    Hit hit;
    {
        std::lock_guard lock(_Mutex);
        const Hit* found = _Entries.object(rawKey);
        if (!found) return nullptr;
        hit = *found;
    }
    if (hit && hit->answer.size() > RecentAnswerLimit) {
        lastLarge = std::move(hit);
        return &lastLarge;
    }
    Recent& slot = recent[nextRecent++ % recent.size()];
    slot = Recent{this, generation, rawKey, std::move(hit)};
    return &slot.hit;
}

void AnswerMemo::KeepRaw(const QByteArray& rawKey, Hit hit)
{
    if (rawKey.isEmpty()) return;
    // The entry's answer is counted again: it stays alive as long as this link does.
    const qsizetype cost = rawKey.size() + (hit ? hit->answer.size() : 0) + EntryOverhead;
    std::lock_guard lock(_Mutex);
    _Entries.insert(rawKey, new Hit(std::move(hit)), cost);
    ++_Generation;
}

} // namespace Tavlo::Service
