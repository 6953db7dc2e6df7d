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
    // The first letter is rare in these texts: looked for alone, then the rest compared.
    const qsizetype last = text.size() - word.size(); // where the word can start at the latest
    for (qsizetype at = from; at <= last; ++at) {
        const void* hit = std::memchr(text.data() + at, word[0], size_t(last - at + 1));
        if (!hit) return -1;
        at = static_cast<const char*>(hit) - text.data();
        if (std::memcmp(text.data() + at + 1, word.data() + 1, size_t(word.size() - 1)) == 0) return at;
    }
    return -1;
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
    for (QByteArrayView q :
         {QByteArrayView("\""), QByteArrayView("'"), QByteArrayView("&quot;"), QByteArrayView("&apos;")}) {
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

AnswerMemo::RawKey AnswerMemo::RawKeyOf(QByteArrayView hostHeader, QByteArrayView soapAction,
                                        QByteArrayView body)
{
    RawKey key;
    if (body.size() > ArgumentLimit || hostHeader.size() > RawHostLimit) return key;
    const auto span = DeviceValue(body, true);
    if (!span) return key;
    key.host = hostHeader;
    key.action = soapAction;
    key.body = body;
    key.start = span->start;
    key.size = span->size;
    key.device = QString::fromLatin1(body.data() + span->start, span->size);
    return key;
}

namespace {
// A raw key is "R", the Host header's length and the header, the SOAPAction's length and the
// SOAPAction, where the cut is, then the body without the cut; the numbers are written as 8 bytes.
QByteArrayView Fixed(qsizetype n, char (&out)[8])
{
    quint64 v = quint64(n);
    for (char& c : out) {
        c = char(v & 0xff);
        v >>= 8;
    }
    return QByteArrayView(out, 8);
}
} // namespace

std::array<QByteArrayView, 8> AnswerMemo::RawKey::Parts(Sizes& sizes) const
{
    return {"R",
            Fixed(host.size(), sizes.host),
            host,
            Fixed(action.size(), sizes.action),
            action,
            Fixed(start, sizes.where),
            body.first(start),
            body.sliced(start + size)};
}

QByteArray AnswerMemo::RawKey::Key() const
{
    if (IsEmpty()) return {};
    Sizes sizes;
    const auto parts = Parts(sizes);
    QByteArray key;
    qsizetype total = 0;
    for (QByteArrayView p : parts)
        total += p.size();
    key.reserve(total);
    for (QByteArrayView p : parts)
        key.append(p);
    return key;
}

bool AnswerMemo::RawKey::Matches(const QByteArray& key) const
{
    if (IsEmpty()) return false;
    Sizes sizes;
    const auto parts = Parts(sizes);
    qsizetype total = 0;
    for (QByteArrayView p : parts)
        total += p.size();
    if (total != key.size()) return false;
    const char* at = key.constData();
    for (QByteArrayView p : parts) {
        // An absent header is a null view: memcmp may not be handed its null pointer.
        if (!p.isEmpty() && std::memcmp(at, p.data(), size_t(p.size())) != 0) return false;
        at += p.size();
    }
    return true;
}

bool AnswerMemo::RawCutHolds(const RawKey& raw, const QString& host, const Key& key)
{
    // The cut value is read as the device when another value in its place is read as that device
    // and nothing else changes: then it stands in the text of the batch, where any plain value
    // reads as itself (anywhere else, as in a comment or another attribute, the batch would not
    // change at all).
    if (raw.IsEmpty() || key.shared.isEmpty() || raw.device != key.device) return false;
    const QByteArray probe = raw.device == u'x' ? QByteArrayLiteral("y") : QByteArrayLiteral("x");
    QByteArray other = raw.body.toByteArray();
    other.replace(raw.start, raw.size, probe);
    const Soap::Request read = Soap::ReadRequest(other, raw.action.toByteArray());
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

const AnswerMemo::Hit* AnswerMemo::FindRaw(const RawKey& raw)
{
    if (raw.IsEmpty()) return nullptr;
    const quint64 generation = _Generation.load(std::memory_order_acquire);
    for (const Recent& r : recent)
        if (r.memo == this && r.generation == generation && raw.Matches(r.key)) return &r.hit;
    const QByteArray key = raw.Key();
    Hit hit;
    {
        std::lock_guard lock(_Mutex);
        const Hit* found = _Entries.object(key);
        if (!found) return nullptr;
        hit = *found;
    }
    if (hit && hit->answer.size() > RecentAnswerLimit) {
        lastLarge = std::move(hit);
        return &lastLarge;
    }
    Recent& slot = recent[nextRecent++ % recent.size()];
    slot = Recent{this, generation, key, std::move(hit)};
    return &slot.hit;
}

void AnswerMemo::KeepRaw(const RawKey& raw, Hit hit)
{
    if (raw.IsEmpty()) return;
    QByteArray key = raw.Key();
    // The entry's answer is counted again: it stays alive as long as this link does.
    const qsizetype cost = key.size() + (hit ? hit->answer.size() : 0) + EntryOverhead;
    std::lock_guard lock(_Mutex);
    _Entries.insert(key, new Hit(std::move(hit)), cost);
    ++_Generation;
}

} // namespace Tavlo::Service
