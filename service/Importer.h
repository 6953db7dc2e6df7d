#pragma once
// Importer: reads a client folder (client.json, settings.xml, strings/, contents/, images/, media/)
// and replaces that client in the database in one transaction.
#include "Database.h"

#include <QString>

namespace Tavlo::Service {

class Importer
{
public:
    explicit Importer(Database& db) : _Db(db) {}
    // Returns the app id imported; throws std::runtime_error with a message naming the bad file.
    int Import(const QString& dir);

private:
    Database& _Db;
};

} // namespace Tavlo::Service
