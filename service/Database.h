#pragma once
// Database: one Qt Sql connection (SQLite file or PostgreSQL), the schema, and the few places where
// the two dialects differ. Everything else uses portable SQL with bound parameters.
#include <QSqlDatabase>
#include <QString>

namespace Tavlo::Service {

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
    // Current time as sortable ISO-8601 UTC text; the stored form of every time.
    static QString Now();

    // Whether a client with this id was imported.
    bool HasClient(int appId);

    // Runs one statement without outside input; throws on failure.
    void Exec(const QString& sql);

private:
    void CreateSchema();

    QSqlDatabase _Db;
    QString _Name;
    Dialect _Dialect = Dialect::Sqlite;
    QString _Description;
};

} // namespace Tavlo::Service
