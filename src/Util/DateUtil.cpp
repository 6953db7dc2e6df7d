/*
 * Parses and writes year-month-day dates, compares dates and formats them by a letter pattern.
 * Formatting converts to local time once, then walks the pattern run by run; a run of a known
 * letter becomes one field, and other runs are copied.
 */
#include "DateUtil.h"

#include <QLocale>
#include <QRegularExpression>

namespace Tavlo::Util {

namespace {

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// One or two digits, the scheme that M, D, H, J, N and S share.
QString Number(int value, qsizetype run)
{
    // Minute 7 gives "7" for a run of one and "07" for any longer run.
    return run == 1 ? QString::number(value) : Padded(value, 2);
}

} // namespace

QDateTime DateUtil::DeserializeDate(const QString& text)
{
    // The pattern is not anchored, so "2012-09-25T10:00:00" gives 25 September and its time part
    // is ignored.
    static const QRegularExpression datePattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch match = datePattern.match(text);
    if (!match.hasMatch()) return {};
    const QDate day(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                    match.capturedView(3).toInt());
    if (!day.isValid()) return {};
    // startOfDay keeps the day when local midnight does not exist (a DST change at midnight).
    return day.startOfDay(Qt::LocalTime);
}

QString DateUtil::SerializeDate(const QDateTime& date)
{
    if (!date.isValid()) return QStringLiteral("");
    // The day is taken after conversion, so a UTC instant late in the evening can give the next
    // day's date in a zone ahead of UTC.
    const QDate day = date.toLocalTime().date();
    return Padded(day.year(), 4) + u'-' + Padded(day.month(), 2) + u'-' + Padded(day.day(), 2);
}

bool DateUtil::IsDateEqual(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    return a == b;
}

QString DateUtil::GetDateString(const QDateTime& date, const QString& pattern)
{
    if (!date.isValid()) return QStringLiteral("");
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    // The C locale keeps the names English whatever the system language is.
    const QLocale names(QLocale::C);

    QString out;
    out.reserve(pattern.size() + 8);
    // The header has no increment because the body advances i by a whole run.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern.at(i);
        qsizetype run = 1;
        // "YYYY-MM" splits into the runs "YYYY", "-" and "MM".
        while (i + run < pattern.size() && pattern.at(i + run) == letter)
            ++run;
        switch (letter.unicode()) {
        case u'Y':
            // For 2012, "YY" gives "12" while "Y" and "YYY" give "2012".
            out += run == 2 ? Padded(day.year() % 100, 2) : Padded(day.year(), 4);
            break;
        case u'M':
            if (run <= 2)
                out += Number(day.month(), run);
            else
                out += names.monthName(day.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'D':
            out += Number(day.day(), run);
            break;
        case u'E':
            out += names.dayName(day.dayOfWeek(), run < 4 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'A':
            out += time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM");
            break;
        case u'H':
            out += Number(time.hour(), run);
            break;
        case u'J':
            // Hours 0 and 12 leave remainder 0 and show as 12; hour 15 shows as 3, or "03" for
            // "JJ".
            out += Number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, run);
            break;
        case u'N':
            out += Number(time.minute(), run);
            break;
        case u'S':
            out += Number(time.second(), run);
            break;
        default:
            // Lower-case letters land here too, and the full run is kept, so two spaces stay two.
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

} // namespace Tavlo::Util
