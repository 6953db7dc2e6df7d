/*
 * Builds a new string table on each call and fills it with six Dialog_ and two Error_ texts in
 * German. The first argument is the lookup key and stays untranslated; only the second is text to
 * show.
 */
#include "German.h"

namespace Tavlo::App {

Util::StringObject German::GetStringTables() const
{
    Util::StringObject table;
    table.Set(QStringLiteral("Dialog_Yes"), QStringLiteral("Ja"));
    table.Set(QStringLiteral("Dialog_No"), QStringLiteral("Nein"));
    table.Set(QStringLiteral("Dialog_OK"), QStringLiteral("OK"));
    table.Set(QStringLiteral("Dialog_Retry"), QStringLiteral("Wiederholen"));
    table.Set(QStringLiteral("Dialog_Exit"), QStringLiteral("Beenden"));
    table.Set(QStringLiteral("Dialog_Update"), QStringLiteral("Update"));
    table.Set(QStringLiteral("Error_RetryRequest"),
              QStringLiteral("Verbindung ist fehlgeschlagen. Anfrage wiederholen?"));
    table.Set(QStringLiteral("Error_OldVersion"), QStringLiteral("Ein Update ist verfügbar."));
    return table;
}

} // namespace Tavlo::App
