#pragma once
// Database: one Qt Sql connection (SQLite file or PostgreSQL), the schema, and the few places where
// the two dialects differ. Everything else uses portable SQL with bound parameters.
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <stdexcept>
#include <utility>

class QSqlError;

namespace Tavlo::Service {

// A statement or commit the database refused. cause names the kind of failure (the driver's error
// code and what it means) without the driver's text, which may quote the values involved.
struct StorageError : std::runtime_error
{
    StorageError(const std::string& what, QString c) : std::runtime_error(what), cause(std::move(c)) {}
    QString cause;
};

class Database
{
public:
    enum class Dialect { Sqlite, Postgres };

    // address: a file path or "postgresql://user[:password]@host[:port]/dbname". Empty: the default file.
    // Throws std::runtime_error with a readable message when the database cannot be opened. Made
    // when missing (an import); with Existing, a database file that is not there is an error
    // instead of a new empty one (serve, export).
    // Lazy (a serving worker): a server that cannot be reached now is not an error; the connection
    // is opened by the first use that finds it missing (see Read), and the schema is not made.
    enum class Open { CreateIfMissing, Existing, Lazy };
    explicit Database(const QString& address, Open open = Open::CreateIfMissing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase& Connection() { return _Db; }
    Dialect Kind() const { return _Dialect; }
    // For messages: the file or the server address, without credentials.
    QString Description() const { return _Description; }

    static QString DefaultFile();
    // The cause of a StorageError: "<dialect> <code>" and, for codes known here, what it means.
    static QString CauseOf(const QSqlError& error);
    static bool IsPostgres(const QString& address);
    // Current time as sortable ISO-8601 UTC text; the stored form of every time.
    static QString Now();

    // Whether a client with this id was imported.
    bool HasClient(int appId);

    // Runs one statement without outside input; throws on failure.
    void Exec(const QString& sql);
    // Starts a transaction that writes: on SQLite it takes the file's write lock at once (waiting
    // out the busy time-out behind other writers), so a read at its start cannot leave it unable to
    // write later. End it with Connection().commit() or rollback(). Throws on failure.
    void BeginWrite();

    // A connection the server dropped (a restart, a fail-over) is noticed and opened again:
    // Alive() asks the server; Reopen() closes and opens the connection (throws when it cannot, and
    // tries at most once a second while the server stays away). Prepared statements of the old
    // connection are invalid afterwards: Generation() counts the openings so their owners notice.
    bool Alive();
    void Reopen();
    quint64 Generation() const { return _Generation; }
    // Runs a read; when it fails because the connection is gone, once more on a fresh connection.
    // Writes are never repeated (a lost answer may hide a commit), but a dead connection is still
    // replaced, so the next write goes through.
    template <class F> decltype(auto) Read(F&& read)
    {
        try {
            return read();
        } catch (const std::runtime_error&) {
            if (!ReopenIfDead()) throw;
        }
        return read();
    }
    // After a failed write: replaces the connection when it is dead. True when it was replaced.
    bool ReopenIfDead();

    // Held around a write to a SQLite file: the connections of this process to one file write in
    // turn, in the order they asked. Left to SQLite's lock, a waiting writer polls with sleeps of up
    // to 100 ms and can lose to the others for seconds. Other processes still meet the busy time-out.
    // Empty for PostgreSQL, which queues writers itself.
    class WriteTurn
    {
    public:
        WriteTurn(WriteTurn&& other) noexcept
            : _Line(std::exchange(other._Line, nullptr)), _Ticket(other._Ticket)
        {
        }
        WriteTurn(const WriteTurn&) = delete;
        WriteTurn& operator=(const WriteTurn&) = delete;
        WriteTurn& operator=(WriteTurn&&) = delete;
        ~WriteTurn();

    private:
        friend class Database;
        struct Line;
        explicit WriteTurn(Line* line);
        Line* _Line = nullptr;
        quint64 _Ticket = 0;
    };
    [[nodiscard]] WriteTurn TakeWriteTurn();

private:
    void Connect();
    void CreateSchema();
    void KeepOneNewsletterRowPerAddress();

    QSqlDatabase _Db;
    QString _Name;
    Dialect _Dialect = Dialect::Sqlite;
    QString _Description;
    quint64 _Generation = 0;
    qint64 _LastReopenMs = 0;
    std::shared_ptr<WriteTurn::Line> _Turns; // shared by the connections to one file
};

} // namespace Tavlo::Service
