#pragma once
// Store: what the request handlers read and write, over one Database connection. Clients are kept
// as snapshots and reloaded when their revision changes (an import, maybe by another process).
// Every statement with outside input is prepared once and bound.
#include "ClientSnapshot.h"
#include "Database.h"
#include "ServiceAccess/Transfer/SweepstakeEntry.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

namespace Tavlo::Service {

using ServiceAccess::SweepstakeEntry;

struct DeviceSighting
{
    int appId = 0;
    QString identifier, os;
    qint64 atMs = 0; // UTC, ms since the epoch; written as Database::Now() writes it
};

// Where a Store hands the device sightings it does not write itself (a writer off the request path).
class SightingSink
{
public:
    virtual ~SightingSink() = default;
    // On any thread; returns at once.
    virtual void Record(DeviceSighting sighting) = 0;
};

struct MediaInfo
{
    int appId = 0;
    QByteArray contentType;
    QByteArray etag;
};

class Store
{
public:
    explicit Store(Database& db);

    // The client's current snapshot; nullptr for an unknown app. Reads are tried once more on a
    // fresh connection when the old one was lost; while the database stays away, the snapshot this
    // Store holds is answered. Throws on database failure when it holds none.
    std::shared_ptr<const ClientSnapshot> Client(int appId);

    // First and last sighting of a device; the last is refreshed at most once a minute per device.
    // Handed to the sink when one is set (written a moment later), else written at once.
    void RecordDevice(int appId, const QString& identifier, const QString& os);
    void SetSightingSink(SightingSink* sink) { _Sightings = sink; }
    // The sightings in one transaction; throws on failure.
    void WriteDevices(const std::vector<DeviceSighting>& sightings);

    QSet<qint64> UsedCoupons(int appId, const QString& device);

    // A submission is stored at most once. A client's HTTP layer sends a request again when its
    // connection closed before the answer came, also after the service had committed it; the repeat
    // is the same batch, byte for byte. So a submission may carry a mark (a digest of its batch and
    // its place there, empty for none), which is committed together with its row: a submission whose
    // mark was stored less than MarkWindowSeconds ago stores nothing and is a Repeat, which the caller
    // answers as the first one was answered (with success: a mark is only kept with its row). The
    // marks live in the database, so the services sharing one answer each other's repeats.
    static constexpr int MarkWindowSeconds = 300;
    static constexpr qint64 MarkPruneMs = 10'000; // how often a Store drops marks past the window
    enum class Outcome { Stored, Repeat, AlreadyUsed };
    // Each returns only after the row is committed; throws on failure. AddUsedCoupon is AlreadyUsed
    // (and stores nothing) when this device has used the coupon already; AddNewsletterRequest keeps
    // one row per address, the last (a repeat leaves that row as it was: it takes no mark).
    Outcome AddUsedCoupon(int appId, qint64 contentId, const QString& device, qint64 couponId,
                          const QByteArray& mark = {});
    Outcome AddSweepstakeEntry(int appId, qint64 contentId, const QString& device, const SweepstakeEntry& e,
                               const QByteArray& mark = {});
    void AddNewsletterRequest(int appId, qint64 contentId, const QString& device, const QString& action,
                              const QString& email);

    std::optional<MediaInfo> Media(int mediaId);
    QByteArray MediaData(int mediaId);

    Database& Db() { return _Db; }

private:
    // False when no other connection can have changed anything since the last look (SQLite tells;
    // PostgreSQL may be shared by other processes, so there it is always true). Looks at most every
    // quarter second.
    bool OthersMayHaveWritten();
    QSqlQuery& Prepared(const char* name, const QString& sql);
    void Run(QSqlQuery& q);
    void Write(QSqlQuery& q); // a write that failed is not repeated
    // Counts a database error and throws a StorageError for it.
    [[noreturn]] static void Fail(const QSqlError& error);
    std::shared_ptr<ClientSnapshot> Load(int appId);
    std::shared_ptr<const ClientSnapshot> CurrentClient(int appId);
    QSet<qint64> ReadUsedCoupons(int appId, const QString& device);
    std::optional<MediaInfo> ReadMedia(int mediaId);
    QByteArray ReadMediaData(int mediaId);
    // Runs insert (false: nothing stored, AlreadyUsed) in one transaction with the mark.
    template <typename Insert> Outcome StoreOnce(int appId, const QByteArray& mark, const Insert& insert);
    // PostgreSQL: the mark and a row that is always stored, in one statement; rowInsert reads from
    // "fresh" (one row when the mark was new) and takes row... then the time.
    template <typename... Values>
    Outcome StoreMarkedRow(int appId, const QByteArray& mark, const char* name, const QString& rowInsert,
                           const Values&... row);
    void PruneMarks();

    Database& _Db;
    QHash<QByteArray, QSqlQuery*> _Queries;
    std::vector<std::unique_ptr<QSqlQuery>> _Owned;
    QHash<int, std::shared_ptr<const ClientSnapshot>> _Clients;
    SightingSink* _Sightings = nullptr;
    QHash<QString, qint64> _DeviceWritten;     // device key -> ms of the last write
    QString _DeviceKey;                        // where the key of a device is written to look it up
    QHash<QString, QSet<qint64>> _UsedCoupons; // app and device -> coupons, while nobody else writes
    quint64 _Generation = 0;                   // of the connection the prepared statements belong to
    qint64 _DataVersion = -1;
    qint64 _LastCheckMs = 0;
    qint64 _LastMarkPruneMs = 0;
    qint64 _RevisionsSeen = 0;
};

} // namespace Tavlo::Service
