#pragma once
// BatchProcessor: answers one batch ("Data" with DeviceCredentials first, then requests), record by
// record and in order; each answer carries the RequestId of its request. Answers that depend only on
// the client's published data are kept, already escaped for the SOAP result, until the next import.
#include "FeedFiller.h"
#include "Store.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QString>
#include <optional>

namespace Tavlo::ServiceAccess {
class TransferData;
}

namespace Tavlo::Service {

// Error codes of ours, sent in ErrorResponse "Code".
namespace ErrorCode {
inline constexpr char OldVersion[] = "OldVersion";
inline constexpr char UnknownApp[] = "UnknownApp";
inline constexpr char UnknownContent[] = "UnknownContent";
inline constexpr char UnknownRequest[] = "UnknownRequest";
inline constexpr char MalformedBatch[] = "MalformedBatch";
inline constexpr char MissingCredentials[] = "MissingCredentials";
inline constexpr char WrongApp[] = "WrongApp";
inline constexpr char StorageFailure[] = "StorageFailure";
} // namespace ErrorCode

// A refused submission is answered with a SettingsResponse holding one "Refused" entry with the
// reason: a record the app knows and routes to the form, which takes anything but SuccessResponse as
// a refusal. An ErrorResponse would make the app report a connection failure instead.
namespace Refusal {
inline constexpr char Key[] = "Refused";
inline constexpr char InvalidData[] = "InvalidData";
inline constexpr char UnknownForm[] = "UnknownForm";
inline constexpr char ReadOnly[] = "ReadOnly";
inline constexpr char UnknownCoupon[] = "UnknownCoupon"; // not in any coupon list of the client
inline constexpr char AlreadyUsed[] = "AlreadyUsed";     // this device has redeemed it before
} // namespace Refusal

// What an answer depended on, so the same request can be answered again without working it out.
struct AnswerBasis
{
    bool reusable = false; // false when the batch changed something or failed
    int appId = 0;
    qint64 revision = 0;
    QString device, os;
    std::optional<QSet<qint64>> usedCoupons; // set when the answer shows this device's coupons
    std::vector<FeedRef> feeds;              // the feeds the answer shows, and what they held then
    QByteArray feedStamp;

    // The device's own parts of an answer are its used coupons (and its sighting, recorded on every
    // answer): an answer that shows none of them is every device's answer to the same batch.
    bool SameForEveryDevice() const { return reusable && (!usedCoupons || usedCoupons->isEmpty()); }
};

class BatchProcessor
{
public:
    static constexpr int MaxRecords = 64;         // a batch holds at most this many records
    static constexpr size_t RequestIdLength = 20; // a RequestId is a number of at most 20 digits

    explicit BatchProcessor(Store& store);
    // Fills weather places and news feeds of contents; without it they go as stored.
    void SetFeeds(FeedFiller* feeds) { _Feeds = feeds; }

    // The answer batch as XML text, escaped for the SOAP result element. host: the origin the
    // device reaches the service at ("https://host:port", already checked); it fills an
    // "ImageServiceURL" of "auto" and {PagesURL}.
    QByteArray AnswerEscaped(const QByteArray& batchText, const QString& host, AnswerBasis* basis = nullptr);
    // True when an answer made on that basis is still the answer to the same batch sent by device
    // (the basis's own or, for an answer the same for every device, another); records the device's
    // visit then.
    bool StillValid(const AnswerBasis& basis, const QString& device);
    bool StillValid(const AnswerBasis& basis) { return StillValid(basis, basis.device); }
    // The same, unescaped.
    QByteArray Answer(const QByteArray& batchText, const QString& host);

    // Build number of a version text "1.2.4825 - 11.09.2012" (the third dotted number); -1 if none.
    static int BuildNumber(const QString& version);
    static bool IsEmailAddress(const QString& text);

private:
    struct Context;
    void Process(const QByteArray& batchText, const QString& host, QByteArray& out, AnswerBasis* basis);

    // One handler per record kind; each answers its request (or leaves it unanswered).
    using Handler = void (BatchProcessor::*)(Context& c, const Util::XmlElement& request);
    static Handler HandlerFor(const char* kind); // nullptr for a kind nobody answers
    void HandleCredentials(Context& c, const Util::XmlElement& request);
    void HandleLanguage(Context& c, const Util::XmlElement& request);
    void HandleSettings(Context& c, const Util::XmlElement& request);
    void HandleStrings(Context& c, const Util::XmlElement& request);
    void HandleContent(Context& c, const Util::XmlElement& request);
    // Validates and stores one submission; answers SuccessResponse only once the row is committed.
    void HandlePost(Context& c, const Util::XmlElement& request);
    void HandleSettingsPost(Context& c, const Util::XmlElement& request);

    static void WithRequestId(ServiceAccess::TransferData& answer, const Util::XmlElement& request);
    // This device's used coupons, read once per batch.
    const QSet<qint64>& UsedCoupons(Context& c);
    // Emits the answer to request kept under key (its RequestId is part of the key), or builds it,
    // gives it the RequestId, keeps and emits it.
    template <typename Build>
    void Cached(Context& c, const Util::XmlElement& request, const QByteArray& key, const Build& build);

    Store& _Store;
    FeedFiller* _Feeds = nullptr;
    QCache<QByteArray, QByteArray> _Fragments; // escaped answer records, by what they depend on
};

} // namespace Tavlo::Service
