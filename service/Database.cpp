/*
 * Holds one connection to a SQLite file or a PostgreSQL server and hides what differs between
 * them. The constructor chooses the dialect from the address, connects, joins the ticket line
 * shared by this process's connections to the same SQLite file, and creates the schema unless
 * opened lazily. A lost connection is replaced by Reopen(), which raises _Generation so that
 * owners of prepared statements can tell theirs are stale. Connection and statement failures are
 * thrown as std::runtime_error, except where a lazy opening or ReopenIfDead() traces them instead.
 */
#include "Database.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

#include "Metrics.h"
#include "Util/Trace.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

namespace Tavlo::Service {

namespace {

// Qt keeps connections in a process-wide registry by name, and adding a name again replaces the
// connection that had it. The counter gives each Database a name of its own.
QAtomicInt connectionCounter;
// A server that is away is asked again at most this often by each connection.
constexpr qint64 ReopenSpacingMs = 1000;

// Column types and key forms that differ between the dialects.
struct Types
{
    const char* blob;
    const char* serial;
};

// Both key forms hand out growing ids; AUTOINCREMENT keeps SQLite from giving out the id of a
// deleted row again. KeepOneNewsletterRowPerAddress() relies on this when it takes the largest id
// as the newest row.
Types TypesOf(Database::Dialect d)
{
    if (d == Database::Dialect::Postgres) return {"BYTEA", "BIGSERIAL PRIMARY KEY"};
    return {"BLOB", "INTEGER PRIMARY KEY AUTOINCREMENT"};
}

} // namespace

// Writers of one file in this process, served in ticket order.
struct Database::WriteTurn::Line
{
    std::mutex mutex;
    std::condition_variable turn;
    // next is the ticket handed out next, serving the one whose holder may write. Both start at 0,
    // so the first writer passes at once; they are equal again when nobody holds a turn or waits.
    quint64 next = 0, serving = 0;

    // Returns the line of a file, shared by the Database objects open on it. The map holds weak
    // pointers, so a line ends with its last Database and a later opening starts a new one.
    static std::shared_ptr<Line> Of(const QString& file)
    {
        static std::mutex mapMutex;
        static std::map<QString, std::weak_ptr<Line>> lines;
        // Lookup and creation happen under one lock; otherwise two connections opening the same
        // file at once could each make a line and write side by side.
        std::lock_guard lock(mapMutex);
        std::weak_ptr<Line>& slot = lines[file];
        std::shared_ptr<Line> line = slot.lock();
        if (!line) slot = line = std::make_shared<Line>();
        return line;
    }
};

// Draws a ticket and blocks until it is served; a null line, as with PostgreSQL, means no waiting.
// If writers draw 0, 1 and 2, ticket 2 waits until serving has been raised twice. A thread that
// already holds a turn must not take another for the same file, as it would wait for itself.
Database::WriteTurn::WriteTurn(Line* line) : _Line(line)
{
    if (!_Line) return;
    std::unique_lock lock(_Line->mutex);
    _Ticket = _Line->next++;
    _Line->turn.wait(lock, [this] { return _Line->serving == _Ticket; });
}

Database::WriteTurn::~WriteTurn()
{
    if (!_Line) return;
    {
        std::lock_guard lock(_Line->mutex);
        ++_Line->serving;
    }
    // The waiters share one condition variable but only one ticket matches. notify_one() could
    // wake a writer whose turn it is not, which would go back to sleep and leave the right one
    // waiting.
    _Line->turn.notify_all();
}

QString Database::CauseOf(const QSqlError& error)
{
    // SQLite's result codes (the primary one: the low byte) and PostgreSQL's SQLSTATE classes.
    static const std::map<QString, const char*> sqlite = {
        {QStringLiteral("5"), "database busy"},      {QStringLiteral("6"), "table locked"},
        {QStringLiteral("7"), "out of memory"},      {QStringLiteral("8"), "read-only database"},
        {QStringLiteral("10"), "disk I/O error"},    {QStringLiteral("11"), "database file damaged"},
        {QStringLiteral("13"), "disk full"},         {QStringLiteral("14"), "cannot open the database file"},
        {QStringLiteral("19"), "constraint failed"},
    };
    static const std::map<QString, const char*> postgres = {
        {QStringLiteral("08"), "connection failure"},
        {QStringLiteral("23"), "constraint failed"},
        {QStringLiteral("25"), "transaction state"},
        {QStringLiteral("40"), "transaction rolled back"},
        {QStringLiteral("53"), "insufficient resources (disk full, out of memory, too many connections)"},
        {QStringLiteral("57"), "operator intervention (server shutting down)"},
        {QStringLiteral("58"), "system error (I/O)"},
    };
    const QString code = error.nativeErrorCode().trimmed();
    // PostgreSQL's codes are five characters, letters and digits; SQLite's are numbers.
    static const QRegularExpression sqlstate(QStringLiteral("^[0-9A-Z]{5}$"));
    bool numeric = false;
    const int number = code.toInt(&numeric);
    if (!code.isEmpty() && sqlstate.match(code).hasMatch() && !numeric) {
        const auto it = postgres.find(code.left(2));
        return QStringLiteral("postgresql ") + code +
               (it != postgres.end() ? u' ' + QString::fromLatin1(it->second) : QString());
    }
    if (numeric) {
        // SQLite's extended codes carry the primary code in the low byte: 2067 is 8 * 256 + 19, so
        // it is looked up as 19 and gives "sqlite 2067 constraint failed". The full code stays in
        // the text.
        const auto it = sqlite.find(QString::number(number & 0xff));
        return QStringLiteral("sqlite ") + code +
               (it != sqlite.end() ? u' ' + QString::fromLatin1(it->second) : QString());
    }
    // With an empty code, or one in neither form, the kind of error is the only thing left to
    // report.
    switch (error.type()) {
    case QSqlError::ConnectionError:
        return QStringLiteral("connection error");
    case QSqlError::StatementError:
        return QStringLiteral("statement error");
    case QSqlError::TransactionError:
        return QStringLiteral("transaction error");
    default:
        return QStringLiteral("database error");
    }
}

// The turn keeps a bare pointer to the line owned through _Turns, so it must end before this
// Database does. Without a line, as for PostgreSQL, the turn is free at once.
Database::WriteTurn Database::TakeWriteTurn()
{
    return WriteTurn(_Turns.get());
}

Database::Database(const QString& address, Open open)
{
    _Name = QStringLiteral("tavlo-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    const bool pg = IsPostgres(address);
    if (pg) {
        const QUrl url(address);
        // The path includes its leading slash, so fewer than two characters means that no database
        // name was given.
        if (!url.isValid() || url.path().size() < 2)
            throw std::runtime_error("invalid PostgreSQL address (postgresql://user@host:port/dbname)");
        _Dialect = Dialect::Postgres;
        _Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), _Name);
        _Db.setHostName(url.host());
        _Db.setPort(url.port(5432));
        _Db.setUserName(url.userName());
        _Db.setPassword(url.password());
        _Db.setDatabaseName(url.path().mid(1));
        // A server that does not answer is given up on after a few seconds instead of never.
        _Db.setConnectOptions(QStringLiteral("connect_timeout=3"));
        // Built without the password, because this text goes into exceptions and traces.
        _Description = QStringLiteral("postgresql://%1@%2:%3%4")
                           .arg(url.userName(), url.host())
                           .arg(url.port(5432))
                           .arg(url.path());
    } else {
        const QString file = address.isEmpty() ? DefaultFile() : address;
        // SQLite creates a missing file when it opens it, so a mistyped path has to be caught
        // here, before Connect(), or it would yield a new empty database.
        if (open == Open::Existing && !QFileInfo(file).isFile())
            throw std::runtime_error(
                QStringLiteral("database %1 does not exist (import a client folder into it first)")
                    .arg(QFileInfo(file).absoluteFilePath())
                    .toStdString());
        // SQLite makes the file but not the folder it lies in.
        QDir().mkpath(QFileInfo(file).absolutePath());
        _Dialect = Dialect::Sqlite;
        _Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _Name);
        _Db.setDatabaseName(file);
        // Waits up to ten seconds for a lock held by another connection. The ticket line orders
        // writers of this process only, so other processes are met here.
        _Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        _Description = QFileInfo(file).absoluteFilePath();
    }
    // A lazy opening survives a database that is away: the object exists with a closed connection,
    // and ReopenIfDead() can connect it later.
    if (open == Open::Lazy) {
        try {
            Connect();
        } catch (const std::exception& e) {
            Util::Trace::Write(QStringLiteral("Database: %1").arg(QString::fromUtf8(e.what())));
        }
    } else {
        Connect();
    }
    // Done after connecting because canonicalFilePath() is empty for a file that does not exist
    // yet. The canonical path lets two spellings of a path, or a link to the file, share one line.
    if (_Dialect == Dialect::Sqlite) {
        const QString canonical = QFileInfo(_Description).canonicalFilePath();
        _Turns = WriteTurn::Line::Of(canonical.isEmpty() ? _Description : canonical);
    }
    // A lazy opening makes no tables, even if it connected; it depends on the schema having been
    // created by another opening.
    if (open != Open::Lazy) CreateSchema();
}

// Run by Reopen() as well, since settings such as synchronous and client_min_messages belong to
// the connection and are lost with the old one.
void Database::Connect()
{
    if (!_Db.open())
        throw std::runtime_error(QStringLiteral("cannot open database %1: %2")
                                     .arg(_Description, _Db.lastError().text())
                                     .toStdString());
    if (_Dialect == Dialect::Postgres) {
        // "already exists, skipping" notices of the schema step are not worth printing.
        Exec(QStringLiteral("SET client_min_messages TO WARNING"));
    } else {
        Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // An acknowledged submission must survive a crash of the process and of the machine.
        Exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
}

void Database::BeginWrite()
{
    if (_Dialect == Dialect::Sqlite) {
        // IMMEDIATE takes the write lock now. A plain BEGIN would take it at the first write,
        // where a transaction that has already read can fail as busy without the timeout helping.
        // Ending the transaction is up to the caller.
        Exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    if (!_Db.transaction())
        throw std::runtime_error(
            QStringLiteral("database error: %1").arg(_Db.lastError().text()).toStdString());
}

// isOpen() tells only what this side believes; the round trip of a small query shows whether the
// server still answers.
bool Database::Alive()
{
    QSqlQuery q(_Db);
    return _Db.isOpen() && q.exec(QStringLiteral("SELECT 1")) && q.next();
}

void Database::Reopen()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - _LastReopenMs < ReopenSpacingMs)
        throw std::runtime_error(
            QStringLiteral("no connection to the database %1").arg(_Description).toStdString());
    // Noted before the attempt, so a failed one counts too. After a try at 5000 ms, a call at 5400
    // throws without touching the network and one at 6000 tries again.
    _LastReopenMs = now;
    ++_Generation; // whatever was prepared on the old connection is dropped by its owner
    _Db.close();
    Connect();
    Metrics::Global().Add(Metrics::Counter::DatabaseReconnects);
    Util::Trace::Write(QStringLiteral("Database: connection to %1 opened again").arg(_Description));
}

// True only when a new connection was made. False covers both a connection that was alive and one
// that could not be reopened, so it does not mean that the database can be used.
bool Database::ReopenIfDead()
{
    if (Alive()) return false;
    try {
        Reopen();
        return true;
    } catch (const std::exception& e) {
        Util::Trace::Write(QStringLiteral("Database: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

Database::~Database()
{
    _Db.close();
    // removeDatabase() expects that nothing uses the connection any more. Assigning an empty
    // object drops this member's hold; queries made from Connection() must be gone by then as
    // well.
    _Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_Name);
}

bool Database::HasClient(int appId)
{
    QSqlQuery q(_Db);
    q.prepare(QStringLiteral("SELECT 1 FROM clients WHERE app_id = ?"));
    q.bindValue(0, appId);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q.next();
}

bool Database::IsPostgres(const QString& address)
{
    return address.startsWith(u"postgresql://") || address.startsWith(u"postgres://");
}

QString Database::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tavlo/tavlo-service.db");
}

// UTC text of fixed width with milliseconds, so comparing two texts compares their times. Time
// columns are TEXT, and sorting by them depends on such a form.
QString Database::Now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

void Database::Exec(const QString& sql)
{
    QSqlQuery q(_Db);
    if (!q.exec(sql))
        throw std::runtime_error(
            QStringLiteral("database error: %1").arg(q.lastError().text()).toStdString());
}

void Database::KeepOneNewsletterRowPerAddress()
{
    // One row per client and address, held by a unique key so that concurrent sign-ins and
    // sign-outs of one address (on several nodes too) end in one row, the last. A database made
    // before the key may hold several rows of an address: the newest of each stays.
    QSqlQuery q(_Db);
    const QString exists =
        _Dialect == Dialect::Postgres
            ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = 'newsletter_once'")
            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'newsletter_once'");
    if (!q.exec(exists))
        throw std::runtime_error(
            QStringLiteral("database error: %1").arg(q.lastError().text()).toStdString());
    // The index is the sign that the clean-up has been done, so later starts return here and
    // delete nothing.
    if (q.next()) return;
    q.finish();
    // The deletion and the new key take effect together or not at all.
    if (!_Db.transaction()) throw std::runtime_error("database error: cannot start a transaction");
    try {
        // No sign-in of a running node may slip in between the clean-up and the key.
        if (_Dialect == Dialect::Postgres)
            Exec(QStringLiteral("LOCK TABLE newsletter_requests IN SHARE ROW EXCLUSIVE MODE"));
        // Duplicates have to go first, as a unique index cannot be built over them. Rows 3 (A@x)
        // and 7 (a@x) of one client form one group by lower(email), and 7 stays.
        Exec(QStringLiteral("DELETE FROM newsletter_requests WHERE id NOT IN (SELECT MAX(id) FROM"
                            " newsletter_requests GROUP BY app_id, lower(email))"));
        Exec(QStringLiteral("DROP INDEX IF EXISTS newsletter_requests_email"));
        Exec(QStringLiteral(
            "CREATE UNIQUE INDEX newsletter_once ON newsletter_requests (app_id, lower(email))"));
    } catch (...) {
        _Db.rollback();
        throw;
    }
    if (!_Db.commit()) {
        // Ends the transaction that a failed commit may leave open, so the connection does not
        // carry it into later statements.
        _Db.rollback();
        throw std::runtime_error("database error: cannot commit the newsletter key");
    }
}

void Database::CreateSchema()
{
    const Types t = TypesOf(_Dialect);
    // Run in full at each non-lazy opening, which IF NOT EXISTS makes harmless. A table that
    // exists is left as it is, so a column added here does not reach databases made earlier.
    // Indexes must come after their tables.
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS clients (app_id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                       " default_language TEXT NOT NULL, minimum_build INTEGER NOT NULL,"
                       " start_content_id INTEGER NOT NULL, revision INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS languages (app_id INTEGER NOT NULL, language_id INTEGER NOT NULL,"
            " code TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY (app_id, language_id))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS settings (app_id INTEGER NOT NULL, position INTEGER NOT NULL,"
            " skey TEXT NOT NULL, svalue TEXT NOT NULL, PRIMARY KEY (app_id, position))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS strings (app_id INTEGER NOT NULL, language_id INTEGER NOT NULL,"
            " position INTEGER NOT NULL, skey TEXT NOT NULL, svalue TEXT NOT NULL,"
            " PRIMARY KEY (app_id, language_id, position))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS contents (app_id INTEGER NOT NULL, language_id INTEGER NOT NULL,"
            " content_id INTEGER NOT NULL, xml TEXT NOT NULL, PRIMARY KEY (app_id, language_id, "
            "content_id))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS media (media_id INTEGER PRIMARY KEY, app_id INTEGER NOT NULL,"
            " content_type TEXT NOT NULL, etag TEXT NOT NULL, data %1 NOT NULL)")
            .arg(QLatin1String(t.blob)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS pages (app_id INTEGER NOT NULL, path TEXT NOT NULL,"
                       " content_type TEXT NOT NULL, data %1 NOT NULL, PRIMARY KEY (app_id, path))")
            .arg(QLatin1String(t.blob)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS client_files (app_id INTEGER NOT NULL, path TEXT NOT NULL,"
                       " content_type TEXT NOT NULL, etag TEXT NOT NULL, data %1 NOT NULL,"
                       " PRIMARY KEY (app_id, path))")
            .arg(QLatin1String(t.blob)),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS devices (app_id INTEGER NOT NULL, identifier TEXT NOT NULL,"
            " os TEXT NOT NULL, first_seen TEXT NOT NULL, last_seen TEXT NOT NULL,"
            " PRIMARY KEY (app_id, identifier, os))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS used_coupons (id %1, app_id INTEGER NOT NULL,"
                       " content_id INTEGER NOT NULL, device TEXT NOT NULL, coupon_id INTEGER NOT NULL,"
                       " created_at TEXT NOT NULL)")
            .arg(QLatin1String(t.serial)),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS used_coupons_once ON used_coupons (app_id, device, "
                       "coupon_id)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS sweepstake_entries (id %1, app_id INTEGER NOT NULL,"
            " content_id INTEGER NOT NULL, device TEXT NOT NULL, first_name TEXT NOT NULL,"
            " last_name TEXT NOT NULL, street TEXT NOT NULL, zip TEXT NOT NULL, city TEXT NOT NULL,"
            " email TEXT NOT NULL, answer TEXT, created_at TEXT NOT NULL)")
            .arg(QLatin1String(t.serial)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS newsletter_requests (id %1, app_id INTEGER NOT NULL,"
                       " content_id INTEGER NOT NULL, device TEXT NOT NULL, action TEXT NOT NULL,"
                       " email TEXT NOT NULL, created_at TEXT NOT NULL)")
            .arg(QLatin1String(t.serial)),
        // The submissions stored lately, each by its mark (Store::Outcome), kept for a few minutes.
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS submission_marks (app_id INTEGER NOT NULL, mark TEXT NOT NULL,"
            " created_at TEXT NOT NULL, PRIMARY KEY (app_id, mark))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS submission_marks_age ON submission_marks (created_at)"),
    };
    if (_Dialect == Dialect::Postgres) {
        // Several processes may start at once against one server; CREATE ... IF NOT EXISTS races there.
        Exec(QStringLiteral("SELECT pg_advisory_lock(724524)"));
    }
    // The advisory lock belongs to the session, not to a transaction, so it covers the statements
    // and the newsletter step and has to be released on both ways out. Held on, it would block
    // other processes at their start for as long as this connection lives.
    try {
        for (const QString& s : statements)
            Exec(s);
        // Comes after the loop because it needs the newsletter_requests table.
        KeepOneNewsletterRowPerAddress();
    } catch (...) {
        if (_Dialect == Dialect::Postgres) Exec(QStringLiteral("SELECT pg_advisory_unlock(724524)"));
        throw;
    }
    if (_Dialect == Dialect::Postgres) Exec(QStringLiteral("SELECT pg_advisory_unlock(724524)"));
}

} // namespace Tavlo::Service
