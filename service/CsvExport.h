#pragma once
// CsvExport: submissions as CSV (RFC 4180). Cells that a spreadsheet would run as a formula are
// prefixed with an apostrophe.
#include "Database.h"

#include <QTextStream>

namespace Tavlo::Service::CsvExport {

// kind: "newsletter", "sweepstake" or "coupons"; appId < 0: every client. Throws on a bad kind.
void Write(Database& db, const QString& kind, int appId, QTextStream& out);

// One cell, quoted when needed.
QString Cell(const QString& value);

} // namespace Tavlo::Service::CsvExport
