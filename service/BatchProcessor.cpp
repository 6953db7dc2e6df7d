/*
 * Works out the answer to one batch of XML records. Process parses the batch, checks its shape,
 * finds the client and device from the leading credentials, then passes each later record to the
 * handler for its element name and writes the answers in order into one Data element. The handlers
 * share a Context, so the order of records matters: a language chosen by one applies to those
 * after it. Many answers are kept escaped in a cache, under keys made of what they depend on. What
 * the whole answer rested on goes into an AnswerBasis, which StillValid checks before a kept
 * answer is reused.
 */
#include "BatchProcessor.h"

#include "ContentShaper.h"
#include "Metrics.h"
#include "PageService.h"
#include "Soap.h"
#include "Util/EmailAddress.h"
#include "Util/NumberText.h"
#include "Util/Trace.h"

#include "ServiceAccess/Transfer/AppClientDataPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/DeviceCredentials.h"
#include "ServiceAccess/Transfer/ErrorResponse.h"
#include "ServiceAccess/Transfer/SelectedLanguageResponse.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "ServiceAccess/Transfer/SuccessResponse.h"
#include "ServiceAccess/Transfer/SweepstakeEntry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace Tavlo::Service {

using namespace Tavlo::ServiceAccess;

namespace {

constexpr char ImageServiceUrlKey[] = "ImageServiceURL";
constexpr char AutoValue[] = "auto";
// The app sends no mail; the mail server's password has no business on every device.
constexpr char MailPasswordKey[] = "NewsletterConfigPassword";
// Counted in UTF-16 units. A form field beyond it is refused, while the device's identifier and OS
// are cut to it.
constexpr qsizetype FieldLimit = 1000;
constexpr qsizetype FragmentBudget = 16 * 1024 * 1024; // bytes of kept answer records per worker

// A RequestId is a decimal number, at most this long (the app counts up from 1).
bool ValidRequestId(const char* text)
{
    const size_t n = std::strlen(text);
    // An attribute that is present but empty fails too. Since only digits pass, a RequestId cannot
    // contain the slash that separates the parts of a cache key.
    if (n == 0 || n > BatchProcessor::RequestIdLength) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Ids arrive as doubles. The upper bound lies below 2^53, so every whole number that passes is
// exact and the cast cannot overflow. 90.0 gives 90; 90.5, 0, -3 and NaN give none.
std::optional<qint64> WholeId(double d)
{
    if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 9e15) return std::nullopt;
    return qint64(d);
}

// A language id as asked for: a whole number an int holds, else none.
std::optional<int> LanguageId(double d)
{
    const auto id = WholeId(d);
    // The bound is checked before the cast to int: 2147483648 gives none instead of wrapping to a
    // negative id.
    return id && *id <= 2147483647 ? std::optional<int>(int(*id)) : std::nullopt;
}

// A record answered StorageFailure: counted, and logged once per cause and minute (a full disk
// refuses every submission, and the log must not fill it further). The line names the record's
// kind and the cause, never what was sent.
void LogRefusal(const char* record, const std::exception& e)
{
    // Counted before the once-a-minute check, so the metric includes the refusals that get no log
    // line.
    Metrics::Global().Add(Metrics::Counter::StorageRefusals);
    const auto* storage = dynamic_cast<const StorageError*>(&e);
    const QString cause = storage ? storage->cause : QStringLiteral("no database connection");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One table for the whole process, shared by the processors of all workers, hence the lock. It
    // is released before the line is put together and logged.
    static std::mutex mutex;
    static QHash<QString, std::pair<qint64, int>> lines; // cause: when last logged, refusals since
    int since = 0;
    {
        std::lock_guard lock(mutex);
        // A cause not seen before starts as {0, 0}, and a zero time means not logged yet, so its
        // first refusal gets a line at once. Refusals at 0, 10, 50 and 61 seconds log the first
        // and the last, the last one saying that there were 2 more.
        auto& [at, count] = lines[cause];
        if (at && now - at < 60000) {
            ++count;
            return;
        }
        since = std::exchange(count, 0);
        at = now;
    }
    QString line =
        QStringLiteral("Storage: %1 answered StorageFailure: %2").arg(QLatin1String(record), cause);
    if (since) line += QStringLiteral(" (%1 more since the last line)").arg(since);
    qWarning().noquote() << line;
}
} // namespace

BatchProcessor::BatchProcessor(Store& store) : _Store(store)
{
    // QCache starts with a maximum cost of 100; as costs here are bytes, hardly any record would
    // be kept without this.
    _Fragments.setMaxCost(FragmentBudget);
}

// The state of one batch, made on the stack by Process and handed to each handler. batchText only
// views the caller's text, so a Context must not outlive that call.
struct BatchProcessor::Context
{
    QByteArray* out = nullptr;
    // Whether output is escaped to stand as text inside an envelope. The kept fragments are
    // escaped, so Cached leaves them alone when this is false.
    bool escape = true;
    QString host;
    std::shared_ptr<const ClientSnapshot> client;
    QString device;
    QString os;
    QByteArrayView batchText;
    size_t record = 0; // the place of the record in hand within the batch
    // Starts true unless tracing is on, and is only ever cleared afterwards: by a post or by a
    // storage failure.
    bool reusable = true;
    int languageId = 0;
    // Unset means no record has needed the coupons, which is not the same as an empty set:
    // StillValid compares coupons only when this was set.
    std::optional<QSet<qint64>> usedCoupons;
    std::vector<FeedRef> feeds;
    // The stamps of all content records with feeds, joined in the same order as feeds.
    QByteArray feedStamp;
    std::optional<FeedFiller::Deadline> feedDeadline; // one wait for the whole batch

    void Append(const QByteArray& xml)
    {
        if (escape)
            Soap::AppendEscaped(*out, xml);
        else
            out->append(xml);
    }
    void Emit(const TransferData& record) { Append(record.ToXML().ToUtf8()); }
    // Emits the answer to request, carrying its RequestId.
    void Answer(TransferData& answer, const Util::XmlElement& request)
    {
        WithRequestId(answer, request);
        Emit(answer);
    }
    void Error(const char* code, const Util::XmlElement& request = {})
    {
        ErrorResponse e;
        e.SetCode(QString::fromLatin1(code));
        Answer(e, request);
    }
    // A refusal is not an ErrorResponse: it travels as a SettingsResponse whose one setting
    // carries the reason.
    void Refuse(const char* reason, const Util::XmlElement& request)
    {
        SettingsResponse refusal;
        refusal.AddSetting(QString::fromLatin1(Refusal::Key), QString::fromLatin1(reason));
        Answer(refusal, request);
    }
    // The key an answer record is kept under: the client's revision, the record's kind and
    // RequestId (a checked number of at most RequestIdLength digits), and what else it depends on.
    QByteArray KeyOf(const char* kind, const Util::XmlElement& request,
                     std::initializer_list<qint64> parts) const
    {
        // With the revision in the key, a changed client misses its old records, which stay until
        // the cache pushes them out. App 7 at revision 12, kind strings, RequestId 3 and language
        // 2 give 7/12/strings/3/2.
        QByteArray k = QByteArray::number(client->appId) + '/' + QByteArray::number(client->revision) + '/' +
                       kind + '/' + request.AttributeUtf8("RequestId");
        for (qint64 p : parts)
            k += '/' + QByteArray::number(p);
        return k;
    }
};

void BatchProcessor::WithRequestId(TransferData& answer, const Util::XmlElement& request)
{
    if (request.HasAttribute("RequestId"))
        answer.SetRequestId(Util::NumberText::Parse(request.AttributeUtf8("RequestId")));
}

// Reads the store at most once per batch. Filling the optional also marks the answer as dependent
// on coupons, so call it only where they matter. A device without an identifier has used none. The
// reference points into the Context.
const QSet<qint64>& BatchProcessor::UsedCoupons(Context& c)
{
    if (!c.usedCoupons)
        c.usedCoupons = c.device.isEmpty() ? QSet<qint64>() : _Store.UsedCoupons(c.client->appId, c.device);
    return *c.usedCoupons;
}

// Sends the record kept under key, or builds, sends and keeps it. On a hit build does not run, so
// key has to name everything build reads, and build must not have effects that later records rely
// on. The kept bytes include the RequestId, which is why KeyOf puts it into the key.
template <typename Build>
void BatchProcessor::Cached(Context& c, const Util::XmlElement& request, const QByteArray& key,
                            const Build& build)
{
    if (!c.escape) return c.Answer(*build(), request);
    const QByteArray* hit = _Fragments.object(key);
    Metrics::Global().Lookup(Metrics::Cache::AnswerRecords, hit != nullptr);
    if (hit) {
        c.out->append(*hit);
        return;
    }
    const auto answer = build();
    WithRequestId(*answer, request);
    auto* fragment = new QByteArray;
    Soap::AppendEscaped(*fragment, answer->ToXML().ToUtf8());
    // Appended before the insert: the cache takes ownership and deletes a fragment at once when it
    // costs more than the whole budget, so the pointer must not be used afterwards.
    c.out->append(*fragment);
    _Fragments.insert(key, fragment, fragment->size() + key.size() + 64);
}

// Takes the third part between dots, up to the first blank: "2.4.317 beta" gives 317. "2.4" and
// "2.4.x" give -1, which is below any minimum build of 0 or more.
int BatchProcessor::BuildNumber(const QString& version)
{
    QStringView first = QStringView(version).trimmed();
    if (const qsizetype blank = first.indexOf(u' '); blank >= 0) first = first.left(blank);
    int dot = 0;
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text closes a part just as a
    // dot does.
    for (qsizetype i = 0; i <= first.size(); ++i) {
        if (i < first.size() && first[i] != u'.') continue;
        if (dot++ == 2) {
            bool ok = false;
            const int build = first.mid(start, i - start).toInt(&ok);
            return ok && build >= 0 ? build : -1;
        }
        start = i + 1;
    }
    return -1;
}

bool BatchProcessor::IsEmailAddress(const QString& text)
{
    return Util::EmailAddress::IsValid(text);
}

QByteArray BatchProcessor::AnswerEscaped(const QByteArray& batchText, const QString& host, AnswerBasis* basis)
{
    QByteArray out;
    out.reserve(4096);
    Process(batchText, host, out, basis);
    return out;
}

// Decides whether a kept answer may go to this device now. False, also on a storage failure, only
// means that the batch has to be worked out again.
bool BatchProcessor::StillValid(const AnswerBasis& basis, const QString& device)
{
    if (!basis.reusable) return false;
    // An answer made for another device passes only when its basis counts as the same for every
    // device; the coupons are still compared below.
    if (device != basis.device && !basis.SameForEveryDevice()) return false;
    try {
        const auto client = _Store.Client(basis.appId);
        if (!client || client->revision != basis.revision) return false;
        // Compares what the asking device has used now with what the answer was built from. An
        // answer made when no coupon was used fails for a device that has since used coupon 41.
        if (basis.usedCoupons &&
            (device.isEmpty() ? QSet<qint64>() : _Store.UsedCoupons(basis.appId, device)) !=
                *basis.usedCoupons)
            return false;
        // Without a feed filler the stamp cannot be confirmed, so an answer that contains feeds is
        // turned down.
        if (!basis.feeds.empty() && (!_Feeds || !_Feeds->StampHolds(basis.feeds, basis.feedStamp)))
            return false;
        // Reusing an answer skips Process, which would have recorded the device, so it is done
        // here, after all checks have passed.
        if (!device.isEmpty()) _Store.RecordDevice(basis.appId, device, basis.os);
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("Batch: storage failure: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QByteArray BatchProcessor::Answer(const QByteArray& batchText, const QString& host)
{
    QByteArray escaped = AnswerEscaped(batchText, host);
    // The ampersand comes last. The escaped text &amp;lt; stands for &lt; and would end up as a
    // bare less-than sign if &amp; were undone first.
    escaped.replace("&lt;", "<").replace("&gt;", ">").replace("&#13;", "\r").replace("&amp;", "&");
    return escaped;
}

// Appends one complete Data element to out, whatever goes wrong. A fault in the batch as a whole
// ends it with a single error; a storage failure in one record is answered in that record's place
// and the rest goes on. basis may be null.
void BatchProcessor::Process(const QByteArray& batchText, const QString& host, QByteArray& out,
                             AnswerBasis* basis)
{
    Context c;
    // A traced batch is traced again next time.
    c.reusable = !Util::Trace::Enabled();
    c.out = &out;
    c.host = host;
    c.batchText = batchText;
    if (Util::Trace::Enabled()) Util::Trace::Write(QStringLiteral("Batch: ") + QString::fromUtf8(batchText));
    // out may already hold text from the caller; only what is added from here on is traced.
    const qsizetype start = out.size();
    // Every way out of Process has to pass through here, or the Data element stays open and basis
    // is not filled.
    auto finish = [&] {
        c.Append("</Data>");
        if (basis) {
            // Without a client there is no revision to check later, so answers to malformed
            // batches and unknown apps are not reusable.
            basis->reusable = c.reusable && c.client;
            if (c.client) {
                basis->appId = c.client->appId;
                basis->revision = c.client->revision;
            }
            basis->device = c.device;
            basis->os = c.os;
            basis->usedCoupons = c.usedCoupons;
            basis->feeds = c.feeds;
            basis->feedStamp = c.feedStamp;
        }
        if (Util::Trace::Enabled())
            Util::Trace::Write(QStringLiteral("Answer: ") + QString::fromUtf8(out.mid(start)));
    };
    c.Append("<Data>");

    QString parseError;
    const Util::XmlElement batch = Util::XmlElement::Parse(batchText, &parseError);
    if (!batch) {
        c.Error(ErrorCode::MalformedBatch);
        return finish();
    }
    const std::vector<Util::XmlElement> records = batch.Children();
    // All records are checked before any is handled, so a bad RequestId in the last one cannot
    // leave earlier submissions of the batch already stored.
    const bool wellFormed =
        records.size() <= size_t(MaxRecords) &&
        std::all_of(records.begin(), records.end(), [](const Util::XmlElement& r) {
            return !r.HasAttribute("RequestId") || ValidRequestId(r.AttributeUtf8("RequestId"));
        });
    if (!wellFormed) {
        c.Error(ErrorCode::MalformedBatch);
        return finish();
    }
    if (records.empty() || std::strcmp(records.front().NameUtf8(), "DeviceCredentials") != 0) {
        c.Error(ErrorCode::MissingCredentials);
        return finish();
    }

    // Who is asking.
    {
        DeviceCredentials credentials;
        credentials.FromXML(records.front());
        const double appId = credentials.AppId();
        const auto id = WholeId(appId);
        try {
            // An id that is no whole number or does not fit an int leads to UnknownApp without
            // asking the store.
            c.client = id && *id <= 2147483647 ? _Store.Client(int(*id)) : nullptr;
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Batch: storage failure: ") + QString::fromUtf8(e.what()));
            LogRefusal("DeviceCredentials", e);
            c.Error(ErrorCode::StorageFailure);
            c.reusable = false;
            return finish();
        }
        if (!c.client) {
            c.Error(ErrorCode::UnknownApp);
            return finish();
        }
        // Cut rather than refused. The shortened value is what the store, the coupons and the
        // basis all work with.
        c.device = credentials.Identifier().left(FieldLimit);
        c.os = credentials.OS().left(FieldLimit);
        c.languageId = c.client->defaultLanguageId;
        // An old version adds an error but does not end the batch: the records after it are still
        // answered. A version without a readable build counts as -1.
        if (BuildNumber(credentials.Version()) < c.client->minimumBuild) c.Error(ErrorCode::OldVersion);
        if (!c.device.isEmpty()) {
            try {
                _Store.RecordDevice(c.client->appId, c.device, c.os);
            } catch (const std::exception& e) {
                // Not worth failing the batch for: the answer does not depend on it.
                Util::Trace::Write(QStringLiteral("Batch: device not recorded: ") +
                                   QString::fromUtf8(e.what()));
            }
        }
    }
    if (_Feeds) _Feeds->Warm(*c.client);

    // Record 0 was the credentials. Later credentials reach HandleCredentials, which does nothing.
    for (size_t i = 1; i < records.size(); ++i) {
        const Util::XmlElement& r = records[i];
        const char* kind = r.NameUtf8();
        c.record = i;
        try {
            const Handler handle = HandlerFor(kind);
            // Handlers write to out only once their answer is complete, so one that throws leaves
            // no half record in front of the error added below.
            if (handle)
                (this->*handle)(c, r);
            else
                c.Error(ErrorCode::UnknownRequest, r);
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Batch: storage failure: ") + QString::fromUtf8(e.what()));
            LogRefusal(kind, e);
            c.Error(ErrorCode::StorageFailure, r);
            // A failure of the moment must not be kept as the answer to this batch.
            c.reusable = false;
        }
    }
    finish();
}

// Names are compared exactly, case included. A new kind of request needs a row here; without one
// it is answered with UnknownRequest.
BatchProcessor::Handler BatchProcessor::HandlerFor(const char* kind)
{
    struct Row
    {
        const char* kind;
        Handler handle;
    };
    static constexpr Row rows[] = {
        {"DeviceCredentials", &BatchProcessor::HandleCredentials},
        {"ConfigureLanguageRequest", &BatchProcessor::HandleLanguage},
        {"AppSettingsRequest", &BatchProcessor::HandleSettings},
        {"AppStringTableRequest", &BatchProcessor::HandleStrings},
        {"ContentViewRequest", &BatchProcessor::HandleContent},
        {"AppClientDataPostRequest", &BatchProcessor::HandlePost},
        {"AppSettingsPostRequest", &BatchProcessor::HandleSettingsPost},
    };
    for (const Row& row : rows)
        if (std::strcmp(kind, row.kind) == 0) return row.handle;
    return nullptr;
}

void BatchProcessor::HandleCredentials(Context&, const Util::XmlElement&)
{
    // Answered by nothing of its own; only the first one counts.
}

void BatchProcessor::HandleLanguage(Context& c, const Util::XmlElement& r)
{
    ConfigureLanguageRequest request;
    request.FromXML(r);
    // Set outside the build function, which does not run on a cache hit; otherwise later records
    // would be answered in the wrong language whenever the record was already kept.
    c.languageId = c.client->ChooseLanguage(request.PreferredLanguages());
    Cached(c, r, c.KeyOf("language", r, {c.languageId}), [&] {
        auto answer = std::make_shared<SelectedLanguageResponse>();
        answer->SetSelectedLanguageId(c.languageId);
        return answer;
    });
}

void BatchProcessor::HandleSettings(Context& c, const Util::XmlElement& r)
{
    const ClientSnapshot& client = *c.client;
    AppSettingsRequest request;
    request.FromXML(r);
    // A request without an app id is accepted; one that names another client is not.
    if (request.HasAppId() && request.AppId() != client.appId) return c.Error(ErrorCode::WrongApp, r);
    // The host belongs in the key because the image address may be built from it.
    Cached(c, r, c.KeyOf("settings", r, {}) + '/' + c.host.toUtf8(), [&] {
        auto answer = std::make_shared<SettingsResponse>();
        bool imageUrl = false;
        const QString ownImageUrl = c.host + QStringLiteral("/Image.ashx");
        for (const auto& [k, v] : client.settings) {
            if (k == QLatin1String(ImageServiceUrlKey)) {
                imageUrl = true;
                // An empty value or "auto" stands for the service's own image address; anything
                // else is sent as configured.
                answer->AddSetting(k, v.isEmpty() || v == QLatin1String(AutoValue) ? ownImageUrl : v);
            } else if (k != QLatin1String(MailPasswordKey)) {
                answer->AddSetting(k, v);
            }
        }
        // The app gets an image address even when the client has no such setting at all.
        if (!imageUrl) answer->AddSetting(QString::fromLatin1(ImageServiceUrlKey), ownImageUrl);
        return answer;
    });
}

void BatchProcessor::HandleStrings(Context& c, const Util::XmlElement& r)
{
    const ClientSnapshot& client = *c.client;
    AppStringTableRequest request;
    request.FromXML(r);
    if (request.AppId() != 0 && request.AppId() != client.appId) return c.Error(ErrorCode::WrongApp, r);
    // The batch's language gives way to the one asked for if the client has it, and to the default
    // if the result has no strings. With batch language 2, 3 asked for but without strings, and
    // default 1, table 1 is sent, not 2. The answer names the language loaded.
    int language = c.languageId;
    const std::optional<int> asked =
        request.HasLanguageId() ? LanguageId(request.LanguageId()) : std::nullopt;
    if (asked && client.HasLanguage(*asked)) language = *asked;
    if (!client.strings.contains(language)) language = client.defaultLanguageId;
    Cached(c, r, c.KeyOf("strings", r, {language}), [&] {
        auto answer = std::make_shared<StringTableResponse>();
        answer->SetLoadedLanguageId(language);
        for (const auto& [k, v] : client.strings.value(language))
            answer->AddString(k, v);
        return answer;
    });
}

// Settles the language and the content, then collects whatever else the answer depends on, as that
// has to be known for the cache key before anything is built. The content is filled in and shaped
// only inside build, which a cache hit skips.
void BatchProcessor::HandleContent(Context& c, const Util::XmlElement& r)
{
    const ClientSnapshot& client = *c.client;
    ContentViewRequest request;
    request.FromXML(r);
    int language = c.languageId;
    const std::optional<int> asked = LanguageId(request.LanguageId());
    if (asked && client.HasLanguage(*asked)) language = *asked;
    // A request without a ContentId gets the client's start content. An id that is present but
    // unusable, such as 0 or 2.5, gives none and ends as UnknownContent.
    const auto contentId =
        request.HasContentId() ? WholeId(request.ContentId()) : std::optional<qint64>(client.startContentId);
    const qint64 key = contentId ? client.ResolveKey(language, *contentId) : -1;
    if (key < 0) return c.Error(ErrorCode::UnknownContent, r);
    const std::optional<GeoPoint> position = ContentShaper::DevicePosition(request.Parameters());
    const bool geo = client.withGeoButtons.contains(key);
    const bool coupons = client.withCouponButtons.contains(key);
    const bool pages = client.withPageLinks.contains(key);
    std::vector<FeedRef> feeds;
    QByteArray feedStamp;
    if (_Feeds && client.withFeeds.contains(key)) {
        feeds = _Feeds->Refs(client.contents.value(key), client.appId);
        // Set by the first record with feeds and shared by the later ones, so several such records
        // in a batch do not each add a full wait.
        if (!c.feedDeadline) c.feedDeadline = _Feeds->DeadlineFromNow();
        feedStamp = _Feeds->Prepare(feeds, *c.feedDeadline);
        // Added to the Context even if the record then comes from the cache, since the answer as a
        // whole still depends on these feeds.
        c.feeds.insert(c.feeds.end(), feeds.begin(), feeds.end());
        c.feedStamp += feedStamp;
    }
    auto build = [&] {
        Util::XmlElement content = client.contents.value(key);
        // The snapshot's content serves other answers too, so it is copied before anything edits
        // it. Content that needs no change is sent without the copy.
        if (!feeds.empty() || geo || coupons || pages) content = content.DeepCopy();
        if (!feeds.empty()) _Feeds->Fill(content, client.appId, client.LanguageCode(language), c.host);
        if (pages) PageService::ExpandPageLinks(content, PageService::PagesBase(c.host, client.appId));
        // Content with geo buttons but no coupon buttons takes only coupons already loaded. Asking
        // the store for them would needlessly tie the whole answer to what the device has used.
        if (geo || coupons)
            ContentShaper::Shape(content, client, language, position,
                                 coupons ? UsedCoupons(c)
                                         : (c.usedCoupons ? *c.usedCoupons : QSet<qint64>()));
        auto answer = std::make_shared<ContentViewResponse>();
        answer->SetContentXML(content);
        return answer;
    };
    // Where the device is is not cached; what it has used is part of the key.
    if (geo && position) return c.Answer(*build(), r);
    // contentId has a value here: without one key was -1 and the method has already returned.
    QByteArray k = c.KeyOf("content", r, {language, *contentId});
    if (pages) k += '/' + c.host.toUtf8();
    if (!feeds.empty()) k += "/feeds/" + feedStamp + c.host.toUtf8();
    if (coupons) {
        const QSet<qint64>& usedSet = UsedCoupons(c);
        // A QSet has no fixed order, so the ids are sorted to give equal sets the same key. Used
        // coupons 57 and 41 end the key with /used,41,57.
        QList<qint64> used(usedSet.begin(), usedSet.end());
        std::sort(used.begin(), used.end());
        k += "/used";
        for (qint64 u : used)
            k += ',' + QByteArray::number(u);
    }
    Cached(c, r, k, build);
}

void BatchProcessor::HandleSettingsPost(Context& c, const Util::XmlElement& r)
{
    c.reusable = false;
    // No device may change a client's settings.
    c.Refuse(Refusal::ReadOnly, r);
}

void BatchProcessor::HandlePost(Context& c, const Util::XmlElement& r)
{
    // Posts have an effect. Reusing the answer would report success without storing anything, so
    // it is cleared before the first possible return.
    c.reusable = false;
    AppClientDataPostRequest request;
    request.FromXML(r);
    auto refuse = [&](const char* reason) { c.Refuse(reason, r); };
    const int appId = c.client->appId;
    // What names this submission when the same batch comes again from the same device (the device is
    // part of the batch). A batch of a device without an identifier may be another guest's.
    QByteArray mark;
    // The mark is the digest of the whole batch text plus the record's place in it. A batch sent
    // again gives the same mark, while two equal records within one batch still differ, as in /1
    // and /2.
    if (!c.device.isEmpty()) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        digest.addData(c.batchText);
        mark = digest.result().toHex() + '/' + QByteArray::number(qulonglong(c.record));
    }
    // The content whose form sent the data; 0 when the app left it out.
    const double sentFrom = request.ContentId();
    const qint64 contentId = WholeId(sentFrom).value_or(0);
    const Util::XmlElement data = request.Data();
    // Without data the name is empty, matches no form and ends in UnknownForm.
    const char* form = data ? data.NameUtf8() : "";
    // False when the element is missing or its text is too long. An empty element passes, so
    // callers that need a value check for that themselves.
    auto field = [&](const char* name, QString* value) {
        const Util::XmlElement e = data.FirstChild(name);
        if (!e) return false;
        *value = e.Text();
        return value->size() <= FieldLimit;
    };

    // The app cuts blanks an autocomplete left at the end of an address; so does the service.
    auto email = [&](QString* value) {
        if (!field(SweepstakeEntry::EmailElement, value)) return false;
        *value = Util::EmailAddress::Normalized(*value);
        return IsEmailAddress(*value);
    };
    if (std::strcmp(form, "UsedCoupon") == 0) {
        // This ContentId sits on the data element and names the coupon; the one on the request
        // names the content the form was sent from.
        const auto coupon = WholeId(Util::NumberText::Parse(data.AttributeUtf8("ContentId")));
        if (!coupon || c.device.isEmpty()) return refuse(Refusal::InvalidData);
        if (!c.client->couponIds.contains(*coupon)) return refuse(Refusal::UnknownCoupon);
        if (_Store.AddUsedCoupon(appId, contentId, c.device, *coupon, mark) == Store::Outcome::AlreadyUsed)
            return refuse(Refusal::AlreadyUsed);
        // Keeps a set read earlier in the batch in step, so that later content records see the
        // coupon as used. If nothing was read yet, the next read takes it from the store.
        if (c.usedCoupons) c.usedCoupons->insert(*coupon);
    } else if (std::strcmp(form, SweepstakeEntry::Element) == 0) {
        SweepstakeEntry e;
        // Every field in the table is required and must not be empty. The email member is told
        // apart by its member pointer, as it alone is normalized and checked as an address.
        for (const SweepstakeEntry::Field& f : SweepstakeEntry::Fields) {
            QString& value = e.*f.value;
            const bool valid = f.value == &SweepstakeEntry::email ? email(&value) : field(f.element, &value);
            if (!valid || value.isEmpty()) return refuse(Refusal::InvalidData);
        }
        // The answer may be left out, but one that is sent must not be empty or too long.
        if (data.FirstChild(SweepstakeEntry::AnswerElement)) {
            QString answer;
            if (!field(SweepstakeEntry::AnswerElement, &answer) || answer.isEmpty())
                return refuse(Refusal::InvalidData);
            e.answer = answer;
        }
        _Store.AddSweepstakeEntry(appId, contentId, c.device, e, mark);
    } else if (std::strcmp(form, "Newsletter") == 0) {
        const QString type = data.Attribute("type");
        QString address;
        if ((type != u"signin" && type != u"signout") || !email(&address))
            return refuse(Refusal::InvalidData);
        _Store.AddNewsletterRequest(appId, contentId, c.device, type, address);
    } else {
        return refuse(Refusal::UnknownForm);
    }
    // Reached only after the store call returned; if it throws, Process answers StorageFailure
    // instead.
    SuccessResponse ok;
    c.Answer(ok, r);
}

} // namespace Tavlo::Service
