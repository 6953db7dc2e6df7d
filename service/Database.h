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
    enum class Open { CreateIfMissing, Existing };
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
    // Current time as sortable ISO-8601 UTC text; the stored form of every time.
    static QString Now();

    // Whether a client with this id was imported.
    bool HasClient(int appId);

    // Runs one statement without outside input; throws on failure.
    void Exec(const QString& sql);

    // Held around a write to a SQLite file: the connections of this process to one file write in
    // turn, in the order they asked. Left to SQLite's lock, a waiting writer polls with sleeps of up
    // to 100 ms and can lose to the others for seconds. Other processes still meet the busy time-out.
    // Empty for PostgreSQL, which queues writers itself.
    class WriteTurn
    {
    public:
        WriteTurn(WriteTurn&& other) noexcept : _Line(std::exchange(other._Line, nullptr)), _Ticket(other._Ticket) {}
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
    void CreateSchema();

    QSqlDatabase _Db;
    QString _Name;
    Dialect _Dialect = Dialect::Sqlite;
    QString _Description;
    std::shared_ptr<WriteTurn::Line> _Turns; // shared by the connections to one file
};

} // namespace Tavlo::Service
