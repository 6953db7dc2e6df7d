#include "Store.h"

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

// Binds the values to the query's placeholders, in order.
template <typename... Values> void Bind(QSqlQuery& q, const Values&... values)
{
    int i = 0;
    (q.bindValue(i++, QVariant(values)), ...);
}
} // namespace

Store::Store(Database& db) : _Db(db)
{
}

QSqlQuery& Store::Prepared(const char* name, const QString& sql)
{
    if (_Generation != _Db.Generation()) {
        // The connection was opened again: what was prepared on the old one is gone with it.
        _Queries.clear();
        _Owned.clear();
        _Generation = _Db.Generation();
    }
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

void Store::Write(QSqlQuery& q)
{
    if (q.exec()) return;
    const QSqlError error = q.lastError();
    // Not sent again (the commit may have happened), but the next write gets a live connection.
    _Db.ReopenIfDead();
    Fail(error);
}

// True means that kept data has to be checked against the database, not that it surely changed.
bool Store::OthersMayHaveWritten()
{
    // Asking costs a locked read; an import shows at most RecheckMs late.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 seen = revisionsSeen.load();
    // After a check at 1000 ms the answer stays false up to 1249 ms, unless a Store has raised
    // revisionsSeen in the meantime.
    if (now - _LastCheckMs < RecheckMs && seen == _RevisionsSeen) return false;
    _RevisionsSeen = seen;
    _LastCheckMs = now;
    // data_version exists only in SQLite. Elsewhere each check that gets this far says yes, and
    // Client then compares revisions.
    if (_Db.Kind() != Database::Dialect::Sqlite) return true;
    // SQLite changes this number when another connection commits, but not for commits of this one,
    // which is why AddUsedCoupon updates the cache itself.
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
    try {
        return _Db.Read([&] { return CurrentClient(appId); });
    } catch (const std::exception& e) {
        // While the database is away, a client this worker holds is answered as it was.
        auto it = _Clients.constFind(appId);
        if (it == _Clients.constEnd()) throw;
        Util::Trace::Write(QStringLiteral("Store: client %1 answered as held: %2")
                               .arg(appId)
                               .arg(QString::fromUtf8(e.what())));
        return *it;
    }
}

std::shared_ptr<const ClientSnapshot> Store::CurrentClient(int appId)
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

// Builds a new snapshot without touching _Clients; Client stores it. Returns nullptr when the
// client's row has gone since Client read its revision.
std::shared_ptr<ClientSnapshot> Store::Load(int appId)
{
    QSqlDatabase& db = _Db.Connection();
    // One snapshot of all tables, even while another process imports.
    if (!db.transaction()) throw std::runtime_error("database error: cannot start a transaction");
    // Covers the early return and exceptions from Run, which would otherwise leave the connection
    // inside an open transaction and make the next one fail to start.
    struct Rollback
    {
        QSqlDatabase& db;
        bool done = false;
        ~Rollback()
        {
            if (!done) db.rollback();
        }
    } guard{db};
    // PostgreSQL accepts this only before the transaction's first query. Under its default level
    // each SELECT could see a newer import than the one before it.
    if (_Db.Kind() == Database::Dialect::Postgres)
        _Db.Exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));

    auto snap = std::make_shared<ClientSnapshot>();
    snap->appId = appId;
    QString defaultCode;
    {
        // These queries run only for a new revision and are not kept by Prepared; each ends with
        // its block, before the commit.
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
            // Case is ignored, so de finds DE. When no code matches, defaultLanguageId keeps the
            // value it was constructed with.
            if (l.code.compare(defaultCode, Qt::CaseInsensitive) == 0) snap->defaultLanguageId = l.id;
            snap->languages.push_back(std::move(l));
        }
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT skey, svalue FROM settings WHERE app_id = ? ORDER BY position"));
        q.bindValue(0, appId);
        Run(q);
        // Rows are appended in the order of position, which the snapshot therefore preserves.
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
            // Language and content id together form the key, so a content has a separate entry for
            // each language, here and in the sets below.
            const qint64 key = ClientSnapshot::ContentKey(q.value(0).toInt(), q.value(1).toLongLong());
            QString error;
            Util::XmlElement content = Util::XmlElement::Parse(q.value(2).toString(), &error);
            // One unreadable content is traced and left out; the rest of the client still loads.
            if (!content) {
                Util::Trace::Write(
                    QStringLiteral("Store: content %1 unreadable: %2").arg(q.value(1).toString(), error));
                continue;
            }
            // These traits are worked out once per load, so that later a lookup by key replaces a
            // walk through the XML.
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
    // The transaction has only read, so all that remains is to end it; guard must not roll back
    // after that.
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
    if (_Sightings)
        _Sightings->Record(std::move(sighting));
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
        Write(q);
        q.finish();
    }
    if (several) {
        guard.active = false;
        if (!db.commit()) {
            const QSqlError error = db.lastError();
            db.rollback();
            Fail(error);
        }
    }
}

// Key into _UsedCoupons. The operating system is no part of it, unlike in RecordDevice, because
// coupons count by client and device.
static QString DeviceKey(int appId, const QString& device)
{
    return QString::number(appId) + u'\n' + device;
}

QSet<qint64> Store::UsedCoupons(int appId, const QString& device)
{
    try {
        return _Db.Read([&] { return ReadUsedCoupons(appId, device); });
    } catch (const std::exception& e) {
        // While the database is away nobody can use a coupon: what was read last still holds.
        auto it = _UsedCoupons.constFind(DeviceKey(appId, device));
        if (it == _UsedCoupons.constEnd()) throw;
        Util::Trace::Write(
            QStringLiteral("Store: used coupons answered as held: %1").arg(QString::fromUtf8(e.what())));
        return *it;
    }
}

QSet<qint64> Store::ReadUsedCoupons(int appId, const QString& device)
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
    // Answered from here on SQLite while nobody else writes; on PostgreSQL only during an outage.
    if (_UsedCoupons.size() > DeviceMemoryLimit) _UsedCoupons.clear();
    _UsedCoupons.insert(key, ids);
    return ids;
}

void Store::PruneMarks()
{
    // Old marks go now and then, not with every submission: they are only looked up by mark.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - _LastMarkPruneMs < MarkPruneMs) return;
    _LastMarkPruneMs = now;
    // ISO times of one form compare as texts.
    const QString cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-MarkWindowSeconds).toString(Qt::ISODateWithMs);
    QSqlQuery& drop =
        Prepared("markdrop", QStringLiteral("DELETE FROM submission_marks WHERE created_at < ?"));
    drop.bindValue(0, cutoff);
    Run(drop);
    drop.finish();
}

template <typename... Values>
Store::Outcome Store::StoreMarkedRow(int appId, const QByteArray& mark, const char* name,
                                     const QString& rowInsert, const Values&... row)
{
    // One statement, so one round trip and one transaction: the row goes in only when its mark is
    // new. A second connection with the same mark waits on the mark's key, then inserts nothing.
    PruneMarks();
    QSqlQuery& q = Prepared(name, QStringLiteral("WITH fresh AS (INSERT INTO submission_marks (app_id, mark, "
                                                 "created_at) VALUES (?, ?, ?) ON CONFLICT (app_id, mark) DO "
                                                 "NOTHING RETURNING 1) ") +
                                      rowInsert);
    const QString now = Database::Now();
    Bind(q, appId, QString::fromLatin1(mark), now, row..., now);
    Write(q);
    const bool stored = q.numRowsAffected() > 0;
    q.finish();
    return stored ? Outcome::Stored : Outcome::Repeat;
}

template <typename Insert>
Store::Outcome Store::StoreOnce(int appId, const QByteArray& mark, const Insert& insert)
{
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlDatabase& db = _Db.Connection();
    if (!db.transaction()) {
        _Db.ReopenIfDead(); // for the next submission; this one is refused
        throw std::runtime_error("database error: cannot start a transaction");
    }
    try {
        if (!mark.isEmpty()) {
            PruneMarks();
            // Another connection committing the same mark meanwhile holds this one back until it is
            // done; then nothing is inserted here.
            QSqlQuery& q =
                Prepared("mark", QStringLiteral("INSERT INTO submission_marks (app_id, mark, created_at)"
                                                " VALUES (?, ?, ?) ON CONFLICT (app_id, mark) DO NOTHING"));
            q.bindValue(0, appId);
            q.bindValue(1, QString::fromLatin1(mark));
            q.bindValue(2, Database::Now());
            Run(q);
            const bool first = q.numRowsAffected() > 0;
            q.finish();
            if (!first) {
                db.rollback();
                return Outcome::Repeat;
            }
        }
        if (!insert()) {
            db.rollback();
            return Outcome::AlreadyUsed;
        }
    } catch (...) {
        db.rollback();
        _Db.ReopenIfDead();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        _Db.ReopenIfDead();
        Fail(error);
    }
    return Outcome::Stored;
}

Store::Outcome Store::AddUsedCoupon(int appId, qint64 contentId, const QString& device, qint64 couponId,
                                    const QByteArray& mark)
{
    // A coupon counts once per device: a second redemption inserts nothing and is refused.
    const Outcome outcome = StoreOnce(appId, mark, [&] {
        QSqlQuery& q =
            Prepared("usecoupon", QStringLiteral("INSERT INTO used_coupons (app_id, content_id, device, "
                                                 "coupon_id, created_at) VALUES (?, ?, ?, ?, ?)"
                                                 " ON CONFLICT (app_id, device, coupon_id) DO NOTHING"));
        Bind(q, appId, contentId, device, couponId, Database::Now());
        Run(q);
        const bool inserted = q.numRowsAffected() > 0;
        q.finish();
        return inserted;
    });
    if (outcome != Outcome::AlreadyUsed) {
        auto it = _UsedCoupons.find(DeviceKey(appId, device));
        if (it != _UsedCoupons.end()) it->insert(couponId);
    }
    return outcome;
}

Store::Outcome Store::AddSweepstakeEntry(int appId, qint64 contentId, const QString& device,
                                         const SweepstakeEntry& e, const QByteArray& mark)
{
    const QVariant answer = e.answer ? QVariant(*e.answer) : QVariant(QMetaType::fromType<QString>());
    if (_Db.Kind() == Database::Dialect::Postgres && !mark.isEmpty())
        return StoreMarkedRow(
            appId, mark, "sweepstakemarked",
            QStringLiteral("INSERT INTO sweepstake_entries (app_id, content_id, device, first_name,"
                           " last_name, street, zip, city, email, answer, created_at) SELECT"
                           " CAST(? AS INTEGER), CAST(? AS BIGINT), ?, ?, ?, ?, ?, ?, ?,"
                           " CAST(? AS TEXT), ? FROM fresh"),
            appId, contentId, device, e.firstName, e.lastName, e.street, e.zip, e.city, e.email, answer);
    return StoreOnce(appId, mark, [&] {
        QSqlQuery& q =
            Prepared("sweepstake",
                     QStringLiteral("INSERT INTO sweepstake_entries (app_id, content_id, device, "
                                    "first_name, last_name, street, zip, city,"
                                    " email, answer, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Bind(q, appId, contentId, device, e.firstName, e.lastName, e.street, e.zip, e.city, e.email, answer,
             Database::Now());
        Run(q);
        q.finish();
        return true;
    });
}

void Store::AddNewsletterRequest(int appId, qint64 contentId, const QString& device, const QString& action,
                                 const QString& email)
{
    // One row per address and client: the last sign-in or sign-out replaces what was there. The
    // unique key makes concurrent requests for one address (from other nodes too) wait for each
    // other, so the row left is the one committed last. The same request again (a resend whose
    // first answer was lost) leaves the same one row, so it needs no mark: one statement.
    const Database::WriteTurn turn = _Db.TakeWriteTurn();
    QSqlQuery& q =
        Prepared("newsletter",
                 QStringLiteral(
                     "INSERT INTO newsletter_requests (app_id, content_id, device, action, email, created_at)"
                     " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (app_id, lower(email)) DO UPDATE SET"
                     " content_id = excluded.content_id, device = excluded.device, action = excluded.action,"
                     " email = excluded.email, created_at = excluded.created_at"));
    Bind(q, appId, contentId, device, action, email, Database::Now());
    Write(q);
    q.finish();
}

std::optional<MediaInfo> Store::Media(int mediaId)
{
    return _Db.Read([&] { return ReadMedia(mediaId); });
}

std::optional<MediaInfo> Store::ReadMedia(int mediaId)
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
    return _Db.Read([&] { return ReadMediaData(mediaId); });
}

QByteArray Store::ReadMediaData(int mediaId)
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
