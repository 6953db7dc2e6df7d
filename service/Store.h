#pragma once
// Store: what the request handlers read and write, over one Database connection. Clients are kept
// as snapshots and reloaded when their revision changes (an import, maybe by another process).
// Every statement with outside input is prepared once and bound.
#include "ClientSnapshot.h"
#include "Database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

namespace Tavlo::Service {

struct SweepstakeEntry
{
    QString firstName, lastName, street, zip, city, email;
    std::optional<QString> answer;
};

struct DeviceSighting
{
    int appId = 0;
    QString identifier, os;
    qint64 atMs = 0; // UTC, ms since the epoch; written as Database::Now() writes it
};

class DeviceLog;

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

    // The client's current snapshot; nullptr for an unknown app. Throws on database failure.
    std::shared_ptr<const ClientSnapshot> Client(int appId);

    // First and last sighting of a device; the last is refreshed at most once a minute per device.
    // Queued on the log when one is set (written a moment later), else written at once.
    void RecordDevice(int appId, const QString& identifier, const QString& os);
    void SetDeviceLog(DeviceLog* log) { _DeviceLog = log; }
    // The sightings in one transaction; throws on failure.
    void WriteDevices(const std::vector<DeviceSighting>& sightings);

    QSet<qint64> UsedCoupons(int appId, const QString& device);
    // Each returns only after the row is committed; throws on failure. AddUsedCoupon is false (and
    // stores nothing) when this device has used the coupon already; AddNewsletterRequest keeps one
    // row per address, the last.
    bool AddUsedCoupon(int appId, qint64 contentId, const QString& device, qint64 couponId);
    void AddSweepstakeEntry(int appId, qint64 contentId, const QString& device, const SweepstakeEntry& e);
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
    // Counts a database error and throws a StorageError for it.
    [[noreturn]] static void Fail(const QSqlError& error);
    std::shared_ptr<ClientSnapshot> Load(int appId);

    Database& _Db;
    QHash<QByteArray, QSqlQuery*> _Queries;
    std::vector<std::unique_ptr<QSqlQuery>> _Owned;
    QHash<int, std::shared_ptr<const ClientSnapshot>> _Clients;
    DeviceLog* _DeviceLog = nullptr;
    QHash<QString, qint64> _DeviceWritten;     // device key -> ms of the last write
    QString _DeviceKey;                        // where the key of a device is written to look it up
    QHash<QString, QSet<qint64>> _UsedCoupons; // app and device -> coupons, while nobody else writes
    qint64 _DataVersion = -1;
    qint64 _LastCheckMs = 0;
    qint64 _RevisionsSeen = 0;
};

} // namespace Tavlo::Service
