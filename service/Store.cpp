#include "Store.h"

#include "DeviceLog.h"
#include "FeedFiller.h"
#include "PageService.h"

#include "Metrics.h"
#include "Util/Trace.h"

#include <QDateTime>
#include <QSqlError>
#include <atomic>
#include <stdexcept>

namespace Tavlo::Service {

namespace {
constexpr qint64 DeviceRefreshMs = 60'000;
constexpr qsizetype DeviceMemoryLimit = 100'000;
// Devices whose last write each Store remembers (to refresh last_seen once a minute at most); every
// worker thread has a Store, so this bounds the memory, and a device forgotten early costs one more
// queued upsert.
constexpr qsizetype DevicesRemembered = 8'192;
constexpr qint64 RecheckMs = 250;
// Bumped when any Store of this process loads a new revision of a client, so the Stores of the other
// worker threads look again at once and no client is answered from an older revision after a newer.
std::atomic<qint64> revisionsSeen{0};
} // namespace

Store::Store(Database& db) : _Db(db)
{
}

QSqlQuery& Store::Prepared(const char* name, const QString& sql)
{
    auto it = _Queries.find(QByteArray(name));
    if (it != _Queries.end()) return **it;
    auto q = std::make_unique<QSqlQuery>(_Db.Connection());
    if (!q->prepare(sql)) Fail(q->lastError());
    QSqlQuery* raw = q.get();
    _Owned.push_back(std::move(q));
    _Queries.insert(QByteArray(name), raw);
    return *raw;
}

void Store::Run(QSqlQuery& q)
{
    if (!q.exec()) Fail(q.lastError());
}

void Store::Fail(const QSqlError& error)
{
    Metrics::Global().Add(Metrics::Counter::DatabaseErrors);
    throw StorageError(QStringLiteral("database error: %1").arg(error.text()).toStdString(),
                       Database::CauseOf(error));
}

bool Store::OthersMayHaveWritten()
{
    // Asking costs a locked read; an import shows at most RecheckMs late.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 seen = revisionsSeen.load();
    if (now - _LastCheckMs < RecheckMs && seen == _RevisionsSeen) return false;
    _RevisionsSeen = seen;
    _LastCheckMs = now;
    if (_Db.Kind() != Database::Dialect::Sqlite) return true;
    QSqlQuery& q = Prepared("dataversion", QStringLiteral("PRAGMA data_version"));
    Run(q);
    const qint64 version = q.next() ? q.value(0).toLongLong() : -2;
    q.finish();
    const bool changed = version != _DataVersion;
    _DataVersion = version;
    if (changed) _UsedCoupons.clear();
    return changed;
}

std::shared_ptr<const ClientSnapshot> Store::Client(int appId)
{
    if (!OthersMayHaveWritten()) {
        // Only another connection imports, so our snapshot is still current.
        auto it = _Clients.constFind(appId);
        if (it != _Clients.constEnd()) return *it;
    }
    QSqlQuery& q = Prepared("revision", QStringLiteral("SELECT revision FROM clients WHERE app_id = ?"));
    q.bindValue(0, appId);
    Run(q);
    if (!q.next()) {
        q.finish();
        _Clients.remove(appId);
        return nullptr;
    }
    const qint64 revision = q.value(0).toLongLong();
    q.finish();
    auto it = _Clients.constFind(appId);
    if (it != _Clients.constEnd() && (*it)->revision == revision) return *it;
    auto snap = Load(appId);
    if (!snap) return nullptr;
    _RevisionsSeen = ++revisionsSeen;
    _Clients.insert(appId, snap);
    return snap;
}

std::shared_ptr<ClientSnapshot> Store::Load(int appId)
{
    QSqlDatabase& db = _Db.Connection();
    // One snapshot of all tables, even while another process imports.
    if (!db.transaction()) throw std::runtime_error("database error: cannot start a transaction");
    struct Rollback
    {
        QSqlDatabase& db;
        bool done = false;
        ~Rollback()
        {
            if (!done) db.rollback();
        }
    } guard{db};
    if (_Db.Kind() == Database::Dialect::Postgres)
        _Db.Exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));

    auto snap = std::make_shared<ClientSnapshot>();
    snap->appId = appId;
    QString defaultCode;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT revision, name, default_language, minimum_build, start_content_id"
                                 " FROM clients WHERE app_id = ?"));
        q.bindValue(0, appId);
        Run(q);
        if (!q.next()) return nullptr;
        snap->revision = q.value(0).toLongLong();
        snap->name = q.value(1).toString();
        defaultCode = q.value(2).toString();
        snap->minimumBuild = q.value(3).toInt();
        snap->startContentId = q.value(4).toInt();
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT language_id, code, name FROM languages WHERE app_id = ? ORDER BY language_id"));
        q.bindValue(0, appId);
        Run(q);
        while (q.next()) {
            Language l{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
            if (l.code.compare(defaultCode, Qt::CaseInsensitive) == 0) snap->defaultLanguageId = l.id;
            snap->languages.push_back(std::move(l));
        }
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT skey, svalue FROM settings WHERE app_id = ? ORDER BY position"));
        q.bindValue(0, appId);
        Run(q);
        while (q.next())
            snap->settings.emplace_back(q.value(0).toString(), q.value(1).toString());
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT language_id, skey, svalue FROM strings WHERE app_id = ? ORDER BY language_id, position"));
        q.bindValue(0, appId);
        Run(q);
        while (q.next())
            snap->strings[q.value(0).toInt()].emplace_back(q.value(1).toString(), q.value(2).toString());
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT language_id, content_id, xml FROM contents WHERE app_id = ?"));
        q.bindValue(0, appId);
        Run(q);
        while (q.next()) {
            const qint64 key = ClientSnapshot::ContentKey(q.value(0).toInt(), q.value(1).toLongLong());
            QString error;
            Util::XmlElement content = Util::XmlElement::Parse(q.value(2).toString(), &error);
            if (!content) {
                Util::Trace::Write(
                    QStringLiteral("Store: content %1 unreadable: %2").arg(q.value(1).toString(), error));
                continue;
            }
            if (auto loc = ClientSnapshot::FindLocation(content)) snap->locations.insert(key, *loc);
            if (ClientSnapshot::Holds(content, "GeoListButton")) snap->withGeoButtons.insert(key);
            if (ClientSnapshot::Holds(content, "CouponListButton")) {
                snap->withCouponButtons.insert(key);
                ClientSnapshot::CollectCouponIds(content, snap->couponIds);
            }
            if (PageService::MentionsPages(content)) snap->withPageLinks.insert(key);
            if (FeedFiller::NeedsFilling(content)) snap->withFeeds.insert(key);
            snap->contents.insert(key, content);
        }
    }
    {
        QSqlQuery q(db);
        // The feeds are answered from the snapshot; the map tiles are read when asked for.
        q.prepare(QStringLiteral(
            "SELECT path, content_type, data FROM client_files WHERE app_id = ? AND path LIKE 'feeds/%'"));
        q.bindValue(0, appId);
        Run(q);
        while (q.next())
            snap->files.insert(q.value(0).toString(), {q.value(1).toByteArray(), q.value(2).toByteArray()});
    }
    guard.done = true;
    db.commit();
    return snap;
}

void Store::RecordDevice(int appId, const QString& identifier, const QString& os)
{
    // The key is written into a buffer kept for it, so looking up a device allocates nothing.
    QString& key = _DeviceKey;
    key.resize(0);
    char16_t digits[12];
    qsizetype n = 0;
    for (quint32 v = quint32(appId); n == 0 || v != 0; v /= 10)
        digits[n++] = char16_t(u'0' + v % 10);
    while (n > 0)
        key.append(QChar(digits[--n]));
    key.append(u'\n').append(identifier).append(u'\n').append(os);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto it = _DeviceWritten.constFind(key);
    if (it != _DeviceWritten.constEnd() && now - *it < DeviceRefreshMs) return;
    // The time is written out by the writer, off the request path.
    DeviceSighting sighting{appId, identifier, os, now};
    if (_DeviceLog)
        _DeviceLog->Record(std::move(sighting));
    else
        WriteDevices({sighting});
    if (_DeviceWritten.size() > DevicesRemembered) _DeviceWritten.clear();
    _DeviceWritten.insert(QString(key.constData(), key.size()), now);
}

void Store::WriteDevices(const std::vector<DeviceSighting>& sightings)
{
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlDatabase& db = _Db.Connection();
    const bool several = sightings.size() > 1;
    if (several && !db.transaction()) throw std::runtime_error("database error: cannot start a transaction");
    struct Rollback
    {
        QSqlDatabase& db;
        bool active;
        ~Rollback()
        {
            if (active) db.rollback();
        }
    } guard{db, several};
    QSqlQuery& q = Prepared(
        "device",
        QStringLiteral(
            "INSERT INTO devices (app_id, identifier, os, first_seen, last_seen) VALUES (?, ?, ?, ?, ?)"
            " ON CONFLICT (app_id, identifier, os) DO UPDATE SET last_seen = excluded.last_seen"));
    for (const DeviceSighting& s : sightings) {
        const QString stamp = QDateTime::fromMSecsSinceEpoch(s.atMs, Qt::UTC).toString(Qt::ISODateWithMs);
        q.bindValue(0, s.appId);
        q.bindValue(1, s.identifier);
        q.bindValue(2, s.os);
        q.bindValue(3, stamp);
        q.bindValue(4, stamp);
        Run(q);
        q.finish();
    }
    if (several) {
        guard.active = false;
        if (!db.commit()) {
            db.rollback();
            throw std::runtime_error("database error: cannot commit the device sightings");
        }
    }
}

static QString DeviceKey(int appId, const QString& device)
{
    return QString::number(appId) + u'\n' + device;
}

QSet<qint64> Store::UsedCoupons(int appId, const QString& device)
{
    const QString key = DeviceKey(appId, device);
    // Client() has just asked whether others wrote; the cache is cleared when they did.
    if (_Db.Kind() == Database::Dialect::Sqlite) {
        auto it = _UsedCoupons.constFind(key);
        if (it != _UsedCoupons.constEnd()) return *it;
    }
    QSqlQuery& q = Prepared(
        "coupons", QStringLiteral("SELECT coupon_id FROM used_coupons WHERE app_id = ? AND device = ?"));
    q.bindValue(0, appId);
    q.bindValue(1, device);
    Run(q);
    QSet<qint64> ids;
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    q.finish();
    if (_Db.Kind() == Database::Dialect::Sqlite) {
        if (_UsedCoupons.size() > DeviceMemoryLimit) _UsedCoupons.clear();
        _UsedCoupons.insert(key, ids);
    }
    return ids;
}

bool Store::AddUsedCoupon(int appId, qint64 contentId, const QString& device, qint64 couponId)
{
    // A coupon counts once per device: a second redemption inserts nothing and is refused.
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlQuery& q =
        Prepared("usecoupon", QStringLiteral("INSERT INTO used_coupons (app_id, content_id, device, "
                                             "coupon_id, created_at) VALUES (?, ?, ?, ?, ?)"
                                             " ON CONFLICT (app_id, device, coupon_id) DO NOTHING"));
    q.bindValue(0, appId);
    q.bindValue(1, contentId);
    q.bindValue(2, device);
    q.bindValue(3, couponId);
    q.bindValue(4, Database::Now());
    Run(q);
    const bool inserted = q.numRowsAffected() > 0;
    q.finish();
    auto it = _UsedCoupons.find(DeviceKey(appId, device));
    if (it != _UsedCoupons.end()) it->insert(couponId);
    return inserted;
}

void Store::AddSweepstakeEntry(int appId, qint64 contentId, const QString& device, const SweepstakeEntry& e)
{
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlQuery& q = Prepared(
        "sweepstake", QStringLiteral("INSERT INTO sweepstake_entries (app_id, content_id, device, "
                                     "first_name, last_name, street, zip, city,"
                                     " email, answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.bindValue(0, appId);
    q.bindValue(1, contentId);
    q.bindValue(2, device);
    q.bindValue(3, e.firstName);
    q.bindValue(4, e.lastName);
    q.bindValue(5, e.street);
    q.bindValue(6, e.zip);
    q.bindValue(7, e.city);
    q.bindValue(8, e.email);
    q.bindValue(9, e.answer ? QVariant(*e.answer) : QVariant(QMetaType::fromType<QString>()));
    q.bindValue(10, Database::Now());
    Run(q);
    q.finish();
}

void Store::AddNewsletterRequest(int appId, qint64 contentId, const QString& device, const QString& action,
                                 const QString& email)
{
    // One row per address and client: the last sign-in or sign-out replaces what was there, in one
    // transaction, so the same request twice leaves the same state.
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlDatabase& db = _Db.Connection();
    if (!db.transaction()) throw std::runtime_error("database error: cannot start a transaction");
    try {
        QSqlQuery& drop = Prepared("newsletterdrop",
                                   QStringLiteral("DELETE FROM newsletter_requests WHERE app_id = ? AND "
                                                  "lower(email) = lower(?)"));
        drop.bindValue(0, appId);
        drop.bindValue(1, email);
        Run(drop);
        drop.finish();
        QSqlQuery& q = Prepared(
            "newsletter",
            QStringLiteral("INSERT INTO newsletter_requests (app_id, content_id, device, action, email, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?)"));
        q.bindValue(0, appId);
        q.bindValue(1, contentId);
        q.bindValue(2, device);
        q.bindValue(3, action);
        q.bindValue(4, email);
        q.bindValue(5, Database::Now());
        Run(q);
        q.finish();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        Fail(error);
    }
}

std::optional<MediaInfo> Store::Media(int mediaId)
{
    QSqlQuery& q =
        Prepared("media", QStringLiteral("SELECT app_id, content_type, etag FROM media WHERE media_id = ?"));
    q.bindValue(0, mediaId);
    Run(q);
    std::optional<MediaInfo> info;
    if (q.next())
        info = MediaInfo{q.value(0).toInt(), q.value(1).toString().toUtf8(), q.value(2).toString().toUtf8()};
    q.finish();
    return info;
}

QByteArray Store::MediaData(int mediaId)
{
    QSqlQuery& q = Prepared("mediadata", QStringLiteral("SELECT data FROM media WHERE media_id = ?"));
    q.bindValue(0, mediaId);
    Run(q);
    QByteArray data;
    if (q.next()) data = q.value(0).toByteArray();
    q.finish();
    return data;
}

} // namespace Tavlo::Service
