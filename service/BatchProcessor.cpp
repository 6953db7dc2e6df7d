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
constexpr qsizetype FieldLimit = 1000;
constexpr qsizetype FragmentBudget = 16 * 1024 * 1024; // bytes of kept answer records per worker

// A RequestId is a decimal number, at most this long (the app counts up from 1).
bool ValidRequestId(const char* text)
{
    const size_t n = std::strlen(text);
    if (n == 0 || n > BatchProcessor::RequestIdLength) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::optional<qint64> WholeId(double d)
{
    if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 9e15) return std::nullopt;
    return qint64(d);
}

// A language id as asked for: a whole number an int holds, else none.
std::optional<int> LanguageId(double d)
{
    const auto id = WholeId(d);
    return id && *id <= 2147483647 ? std::optional<int>(int(*id)) : std::nullopt;
}

// A record answered StorageFailure: counted, and logged once per cause and minute (a full disk
// refuses every submission, and the log must not fill it further). The line names the record's
// kind and the cause, never what was sent.
void LogRefusal(const char* record, const std::exception& e)
{
    Metrics::Global().Add(Metrics::Counter::StorageRefusals);
    const auto* storage = dynamic_cast<const StorageError*>(&e);
    const QString cause = storage ? storage->cause : QStringLiteral("no database connection");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    static std::mutex mutex;
    static QHash<QString, std::pair<qint64, int>> lines; // cause: when last logged, refusals since
    int since = 0;
    {
        std::lock_guard lock(mutex);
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
    _Fragments.setMaxCost(FragmentBudget);
}

struct BatchProcessor::Context
{
    QByteArray* out = nullptr;
    bool escape = true;
    QString host;
    std::shared_ptr<const ClientSnapshot> client;
    QString device;
    QString os;
    QByteArrayView batchText;
    size_t record = 0; // the place of the record in hand within the batch
    bool reusable = true;
    int languageId = 0;
    std::optional<QSet<qint64>> usedCoupons;
    std::vector<FeedRef> feeds;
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
};

int BatchProcessor::BuildNumber(const QString& version)
{
    QStringView first = QStringView(version).trimmed();
    if (const qsizetype blank = first.indexOf(u' '); blank >= 0) first = first.left(blank);
    int dot = 0;
    qsizetype start = 0;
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

bool BatchProcessor::StillValid(const AnswerBasis& basis, const QString& device)
{
    if (!basis.reusable) return false;
    if (device != basis.device && !basis.SameForEveryDevice()) return false;
    try {
        const auto client = _Store.Client(basis.appId);
        if (!client || client->revision != basis.revision) return false;
        if (basis.usedCoupons &&
            (device.isEmpty() ? QSet<qint64>() : _Store.UsedCoupons(basis.appId, device)) !=
                *basis.usedCoupons)
            return false;
        if (!basis.feeds.empty() && (!_Feeds || !_Feeds->StampHolds(basis.feeds, basis.feedStamp)))
            return false;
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
    escaped.replace("&lt;", "<").replace("&gt;", ">").replace("&#13;", "\r").replace("&amp;", "&");
    return escaped;
}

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
    const qsizetype start = out.size();
    auto finish = [&] {
        c.Append("</Data>");
        if (basis) {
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

    auto error = [&](const char* code, const Util::XmlElement& request) {
        ErrorResponse e;
        e.SetCode(QString::fromLatin1(code));
        if (request.HasAttribute("RequestId"))
            e.SetRequestId(Util::NumberText::Parse(request.AttributeUtf8("RequestId")));
        c.Emit(e);
    };

    QString parseError;
    const Util::XmlElement batch = Util::XmlElement::Parse(batchText, &parseError);
    if (!batch) {
        error(ErrorCode::MalformedBatch, {});
        return finish();
    }
    const std::vector<Util::XmlElement> records = batch.Children();
    const bool wellFormed =
        records.size() <= size_t(MaxRecords) &&
        std::all_of(records.begin(), records.end(), [](const Util::XmlElement& r) {
            return !r.HasAttribute("RequestId") || ValidRequestId(r.AttributeUtf8("RequestId"));
        });
    if (!wellFormed) {
        error(ErrorCode::MalformedBatch, {});
        return finish();
    }
    if (records.empty() || std::strcmp(records.front().NameUtf8(), "DeviceCredentials") != 0) {
        error(ErrorCode::MissingCredentials, {});
        return finish();
    }

    // Who is asking.
    {
        DeviceCredentials credentials;
        credentials.FromXML(records.front());
        const double appId = credentials.AppId();
        const auto id = WholeId(appId);
        try {
            c.client = id && *id <= 2147483647 ? _Store.Client(int(*id)) : nullptr;
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Batch: storage failure: ") + QString::fromUtf8(e.what()));
            LogRefusal("DeviceCredentials", e);
            error(ErrorCode::StorageFailure, {});
            c.reusable = false;
            return finish();
        }
        if (!c.client) {
            error(ErrorCode::UnknownApp, {});
            return finish();
        }
        c.device = credentials.Identifier().left(FieldLimit);
        c.os = credentials.OS().left(FieldLimit);
        c.languageId = c.client->defaultLanguageId;
        if (BuildNumber(credentials.Version()) < c.client->minimumBuild) error(ErrorCode::OldVersion, {});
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
    const ClientSnapshot& client = *c.client;
    if (_Feeds) _Feeds->Warm(client);

    auto withId = [](TransferData& answer, const Util::XmlElement& request) -> TransferData& {
        if (request.HasAttribute("RequestId"))
            answer.SetRequestId(Util::NumberText::Parse(request.AttributeUtf8("RequestId")));
        return answer;
    };
    // Emits a cached fragment, or builds, caches and emits it.
    auto cached = [&](const QByteArray& key, const auto& build) {
        if (!c.escape) {
            c.Emit(*build());
            return;
        }
        const QByteArray* hit = _Fragments.object(key);
        Metrics::Global().Lookup(Metrics::Cache::AnswerRecords, hit != nullptr);
        if (hit) {
            out.append(*hit);
            return;
        }
        auto* fragment = new QByteArray;
        Soap::AppendEscaped(*fragment, build()->ToXML().ToUtf8());
        out.append(*fragment);
        _Fragments.insert(key, fragment, fragment->size() + key.size() + 64);
    };
    auto keyOf = [&](const char* kind, const Util::XmlElement& request, std::initializer_list<qint64> parts) {
        // The RequestId is a checked number of at most RequestIdLength digits.
        QByteArray k = QByteArray::number(client.appId) + '/' + QByteArray::number(client.revision) + '/' +
                       kind + '/' + request.AttributeUtf8("RequestId");
        for (qint64 p : parts)
            k += '/' + QByteArray::number(p);
        return k;
    };

    for (size_t i = 1; i < records.size(); ++i) {
        const Util::XmlElement& r = records[i];
        const char* kind = r.NameUtf8();
        c.record = i;
        try {
            if (std::strcmp(kind, "DeviceCredentials") == 0) {
                // Answered by nothing of its own; only the first one counts.
            } else if (std::strcmp(kind, "ConfigureLanguageRequest") == 0) {
                ConfigureLanguageRequest request;
                request.FromXML(r);
                c.languageId = client.ChooseLanguage(request.PreferredLanguages());
                cached(keyOf("language", r, {c.languageId}), [&] {
                    auto answer = std::make_shared<SelectedLanguageResponse>();
                    answer->SetSelectedLanguageId(c.languageId);
                    withId(*answer, r);
                    return answer;
                });
            } else if (std::strcmp(kind, "AppSettingsRequest") == 0) {
                AppSettingsRequest request;
                request.FromXML(r);
                if (request.HasAppId() && request.AppId() != client.appId) {
                    error(ErrorCode::WrongApp, r);
                    continue;
                }
                QByteArray key = keyOf("settings", r, {}) + '/' + host.toUtf8();
                cached(key, [&] {
                    auto answer = std::make_shared<SettingsResponse>();
                    bool imageUrl = false;
                    const QString ownImageUrl = host + QStringLiteral("/Image.ashx");
                    for (const auto& [k, v] : client.settings) {
                        if (k == QLatin1String(ImageServiceUrlKey)) {
                            imageUrl = true;
                            answer->AddSetting(k, v.isEmpty() || v == QLatin1String(AutoValue) ? ownImageUrl
                                                                                               : v);
                        } else if (k != QLatin1String(MailPasswordKey)) {
                            answer->AddSetting(k, v);
                        }
                    }
                    if (!imageUrl) answer->AddSetting(QString::fromLatin1(ImageServiceUrlKey), ownImageUrl);
                    withId(*answer, r);
                    return answer;
                });
            } else if (std::strcmp(kind, "AppStringTableRequest") == 0) {
                AppStringTableRequest request;
                request.FromXML(r);
                if (request.AppId() != 0 && request.AppId() != client.appId) {
                    error(ErrorCode::WrongApp, r);
                    continue;
                }
                int language = c.languageId;
                const std::optional<int> asked =
                    request.HasLanguageId() ? LanguageId(request.LanguageId()) : std::nullopt;
                if (asked && client.HasLanguage(*asked)) language = *asked;
                if (!client.strings.contains(language)) language = client.defaultLanguageId;
                cached(keyOf("strings", r, {language}), [&] {
                    auto answer = std::make_shared<StringTableResponse>();
                    answer->SetLoadedLanguageId(language);
                    for (const auto& [k, v] : client.strings.value(language))
                        answer->AddString(k, v);
                    withId(*answer, r);
                    return answer;
                });
            } else if (std::strcmp(kind, "ContentViewRequest") == 0) {
                ContentViewRequest request;
                request.FromXML(r);
                int language = c.languageId;
                const std::optional<int> asked = LanguageId(request.LanguageId());
                if (asked && client.HasLanguage(*asked)) language = *asked;
                const auto contentId = request.HasContentId() ? WholeId(request.ContentId())
                                                              : std::optional<qint64>(client.startContentId);
                const qint64 key = contentId ? client.ResolveKey(language, *contentId) : -1;
                if (key < 0) {
                    error(ErrorCode::UnknownContent, r);
                    continue;
                }
                const std::optional<GeoPoint> position = ContentShaper::DevicePosition(request.Parameters());
                const bool geo = client.withGeoButtons.contains(key);
                const bool coupons = client.withCouponButtons.contains(key);
                const bool pages = client.withPageLinks.contains(key);
                std::vector<FeedRef> feeds;
                QByteArray feedStamp;
                if (_Feeds && client.withFeeds.contains(key)) {
                    feeds = _Feeds->Refs(client.contents.value(key), client.appId);
                    if (!c.feedDeadline) c.feedDeadline = _Feeds->DeadlineFromNow();
                    feedStamp = _Feeds->Prepare(feeds, *c.feedDeadline);
                    c.feeds.insert(c.feeds.end(), feeds.begin(), feeds.end());
                    c.feedStamp += feedStamp;
                }
                auto build = [&] {
                    Util::XmlElement content = client.contents.value(key);
                    if (!feeds.empty() || geo || coupons || pages) content = content.DeepCopy();
                    if (!feeds.empty())
                        _Feeds->Fill(content, client.appId, client.LanguageCode(language), host);
                    if (pages)
                        PageService::ExpandPageLinks(content, PageService::PagesBase(c.host, client.appId));
                    if (geo || coupons) {
                        if (coupons && !c.usedCoupons)
                            c.usedCoupons = c.device.isEmpty() ? QSet<qint64>()
                                                               : _Store.UsedCoupons(client.appId, c.device);
                        ContentShaper::Shape(content, client, language, position,
                                             c.usedCoupons ? *c.usedCoupons : QSet<qint64>());
                    }
                    auto answer = std::make_shared<ContentViewResponse>();
                    answer->SetContentXML(content);
                    withId(*answer, r);
                    return answer;
                };
                // Where the device is is not cached; what it has used is part of the key.
                if (geo && position) {
                    c.Emit(*build());
                } else {
                    QByteArray k = keyOf("content", r, {language, *contentId});
                    if (pages) k += '/' + c.host.toUtf8();
                    if (!feeds.empty()) k += "/feeds/" + feedStamp + host.toUtf8();
                    if (coupons) {
                        if (!c.usedCoupons)
                            c.usedCoupons = c.device.isEmpty() ? QSet<qint64>()
                                                               : _Store.UsedCoupons(client.appId, c.device);
                        QList<qint64> used(c.usedCoupons->begin(), c.usedCoupons->end());
                        std::sort(used.begin(), used.end());
                        k += "/used";
                        for (qint64 u : used)
                            k += ',' + QByteArray::number(u);
                    }
                    cached(k, build);
                }
            } else if (std::strcmp(kind, "AppClientDataPostRequest") == 0) {
                c.reusable = false;
                HandlePost(c, r);
            } else if (std::strcmp(kind, "AppSettingsPostRequest") == 0) {
                c.reusable = false;
                // No device may change a client's settings.
                SettingsResponse refusal;
                refusal.AddSetting(QString::fromLatin1(Refusal::Key), QString::fromLatin1(Refusal::ReadOnly));
                c.Emit(withId(refusal, r));
            } else {
                error(ErrorCode::UnknownRequest, r);
            }
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Batch: storage failure: ") + QString::fromUtf8(e.what()));
            LogRefusal(kind, e);
            error(ErrorCode::StorageFailure, r);
            c.reusable = false;
        }
    }
    finish();
}

void BatchProcessor::HandlePost(Context& c, const Util::XmlElement& r)
{
    AppClientDataPostRequest request;
    request.FromXML(r);
    auto answerWith = [&](TransferData& answer) {
        if (r.HasAttribute("RequestId"))
            answer.SetRequestId(Util::NumberText::Parse(r.AttributeUtf8("RequestId")));
        c.Emit(answer);
    };
    auto refuse = [&](const char* reason) {
        SettingsResponse refusal;
        refusal.AddSetting(QString::fromLatin1(Refusal::Key), QString::fromLatin1(reason));
        answerWith(refusal);
    };
    const int appId = c.client->appId;
    // What names this submission when the same batch comes again from the same device (the device is
    // part of the batch). A batch of a device without an identifier may be another guest's.
    QByteArray mark;
    if (!c.device.isEmpty()) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        digest.addData(c.batchText);
        mark = digest.result().toHex() + '/' + QByteArray::number(qulonglong(c.record));
    }
    // The content whose form sent the data; 0 when the app left it out.
    const double sentFrom = request.ContentId();
    const qint64 contentId = WholeId(sentFrom).value_or(0);
    const Util::XmlElement data = request.Data();
    const char* form = data ? data.NameUtf8() : "";
    auto field = [&](const char* name, QString* value) {
        const Util::XmlElement e = data.FirstChild(name);
        if (!e) return false;
        *value = e.Text();
        return value->size() <= FieldLimit;
    };

    // The app cuts blanks an autocomplete left at the end of an address; so does the service.
    auto email = [&](QString* value) {
        if (!field("Email", value)) return false;
        *value = Util::EmailAddress::Normalized(*value);
        return IsEmailAddress(*value);
    };
    if (std::strcmp(form, "UsedCoupon") == 0) {
        const auto coupon = WholeId(Util::NumberText::Parse(data.AttributeUtf8("ContentId")));
        if (!coupon || c.device.isEmpty()) return refuse(Refusal::InvalidData);
        if (!c.client->couponIds.contains(*coupon)) return refuse(Refusal::UnknownCoupon);
        if (_Store.AddUsedCoupon(appId, contentId, c.device, *coupon, mark) == Store::Outcome::AlreadyUsed)
            return refuse(Refusal::AlreadyUsed);
        if (c.usedCoupons) c.usedCoupons->insert(*coupon);
    } else if (std::strcmp(form, "Sweepstake") == 0) {
        SweepstakeEntry e;
        QString answer;
        const bool complete = field("FirstName", &e.firstName) && field("LastName", &e.lastName) &&
                              field("Street", &e.street) && field("ZIP", &e.zip) && field("City", &e.city) &&
                              email(&e.email);
        if (!complete || e.firstName.isEmpty() || e.lastName.isEmpty() || e.street.isEmpty() ||
            e.zip.isEmpty() || e.city.isEmpty())
            return refuse(Refusal::InvalidData);
        if (data.FirstChild("Answer")) {
            if (!field("Answer", &answer) || answer.isEmpty()) return refuse(Refusal::InvalidData);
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
    SuccessResponse ok;
    answerWith(ok);
}

} // namespace Tavlo::Service
