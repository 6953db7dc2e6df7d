#pragma once
// For the service's fuzz targets: an application object and an in-memory database holding the test
// client, made once per process.
#include "Database.h"
#include "Importer.h"
#include "Store.h"

#include <QCoreApplication>

namespace Tavlo::Fuzz {

struct ServiceFixture
{
    ServiceFixture() : db(QStringLiteral(":memory:")), store(db) { Service::Importer(db).Import(QStringLiteral(TAVLO_FIXTURE_DIR)); }
    static ServiceFixture& Instance()
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        static ServiceFixture fixture;
        return fixture;
    }
    Service::Database db;
    Service::Store store;
};

} // namespace Tavlo::Fuzz
