#pragma once
// Importer: reads a client folder (client.json, settings.xml, strings/, contents/, images/, media/)
// and replaces that client in the database in one transaction. Nothing is written unless the whole
// folder passes ClientFolderCheck.
#include "Database.h"

#include <QString>
#include <QStringList>

namespace Tavlo::Service {

class Importer
{
public:
    explicit Importer(Database& db) : _Db(db) {}
    // Returns the app id imported; throws std::runtime_error with a message naming the bad file.
    // Throws FolderFaults listing every problem the check finds.
    // warnings gets the check's warnings (see ClientFolderCheck::Run).
    int Import(const QString& dir, QStringList* warnings = nullptr);
    // Reads the folder as Import does, writing nothing: throws where Import would before it
    // touches the database. Returns the check's warnings.
    static QStringList Check(const QString& dir);

private:
    Database& _Db;
};

} // namespace Tavlo::Service
