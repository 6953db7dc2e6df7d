#pragma once
// StringKeyCheck: what a client's string tables leave to the app's built-in texts. Not a fault of the
// folder (a missing text shows the app's own one), so `tavlo-service check` prints these as
// warnings and still passes the folder: the keys one language's table has and another's lacks, and
// the keys the app reads that a table does not define.
#include <QString>
#include <QStringList>

namespace Tavlo::Service {

class StringKeyCheck
{
public:
    // One line per gap, "strings/<code>.xml: ...", in a stable order; empty when every table has
    // every key the app reads and the same keys as the others. Reads a folder that passed the check.
    static QStringList Warnings(const QString& dir);
    // Every key the app reads with its built-in German and English text, as a Markdown table.
    static QString Table();
};

} // namespace Tavlo::Service
