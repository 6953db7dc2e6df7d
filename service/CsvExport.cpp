/*
 * Exports one kind of submission, row by row, from the database to a text stream. Write() picks
 * table, columns and order from the kind, runs a single query and passes each value through
 * Cell(). Errors are thrown before the first character is written.
 */
#include "CsvExport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace Tavlo::Service::CsvExport {

// The apostrophe goes in first and the quoting runs on the result, so it lands inside the quotes:
// =1,2 becomes "'=1,2". Plain negative numbers are prefixed too.
QString Cell(const QString& value)
{
    QString v = value;
    if (!v.isEmpty() &&
        (v[0] == u'=' || v[0] == u'+' || v[0] == u'-' || v[0] == u'@' || v[0] == u'\t' || v[0] == u'\r'))
        v.prepend(u'\'');
    if (v.contains(u',') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r')) {
        // Inner quotes are doubled before the outer pair is added, else the outer pair would be
        // doubled as well.
        v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        v = u'"' + v + u'"';
    }
    return v;
}

void Write(Database& db, const QString& kind, int appId, QTextStream& out)
{
    QString table, columns, order = QStringLiteral("id");
    if (kind == u"newsletter") {
        // One row per address, moved to its place in time by every later sign-in or sign-out.
        order = QStringLiteral("created_at, id");
        table = QStringLiteral("newsletter_requests");
        columns = QStringLiteral("id, app_id, content_id, device, action, email, created_at");
    } else if (kind == u"sweepstake") {
        table = QStringLiteral("sweepstake_entries");
        columns =
            QStringLiteral("id, app_id, content_id, device, first_name, last_name, street, zip, city, email,"
                           " answer, created_at");
    } else if (kind == u"coupons") {
        table = QStringLiteral("used_coupons");
        columns = QStringLiteral("id, app_id, content_id, device, coupon_id, created_at");
    } else {
        throw std::runtime_error("export what? newsletter, sweepstake or coupons");
    }
    QSqlQuery q(db.Connection());
    // Only the fixed names chosen above are put into the SQL text; appId is bound. A negative
    // appId drops the WHERE clause and with it the placeholder.
    q.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                  .arg(columns, table, appId >= 0 ? QStringLiteral(" WHERE app_id = ?") : QString(), order));
    if (appId >= 0) q.bindValue(0, appId);
    if (!q.exec())
        throw std::runtime_error(
            QStringLiteral("database error: %1").arg(q.lastError().text()).toStdString());
    // The SELECT list also serves as the header, which keeps names and cells in step. It is split
    // at ", ", so the lists above must use exactly that separator.
    const QStringList names = columns.split(QStringLiteral(", "));
    out << names.join(u',') << "\r\n";
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i)
            cells << Cell(q.value(i).toString());
        out << cells.join(u',') << "\r\n";
    }
}

} // namespace Tavlo::Service::CsvExport
