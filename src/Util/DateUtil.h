#pragma once
// DateUtil: the date text forms the app reads from and writes to the service, and pattern formatting
// for the screen.
#include <QDateTime>
#include <QString>

namespace Tavlo::Util {

class DateUtil
{
public:
    // The first "dddd-dd-dd" (ASCII digits) in the text as that calendar day at local midnight (the
    // first valid moment of the day where midnight falls into a daylight-saving gap). An invalid
    // QDateTime when the text holds no such date or it names no real day ("2012-13-01").
    static QDateTime DeserializeDate(const QString& text);
    // "YYYY-MM-DD" of the local date; "" for an invalid date.
    static QString SerializeDate(const QDateTime& date);
    // Both invalid, or both valid and the same instant.
    static bool IsDateEqual(const QDateTime& a, const QDateTime& b);

    // The date in local time written by the pattern; "" for an invalid date. A run of one pattern
    // letter is one field (letters are case-sensitive):
    //   Y     YY: last two digits of the year; any other run: the full year, at least four digits
    //   M     M: month 1-12; MM: 01-12; MMM: short English name ("Sep"); MMMM or more: full name
    //   D     D: day of the month 1-31; DD or more: 01-31
    //   E     E to EEE: short English weekday ("Tue"); EEEE or more: full name ("Tuesday")
    //   A     any run: AM or PM
    //   H     H: hour 0-23; HH or more: 00-23
    //   J     J: hour 1-12 (goes with A); JJ or more: 01-12
    //   N     N: minutes 0-59; NN or more: 00-59
    //   S     S: seconds 0-59; SS or more: 00-59
    // Every other character is copied unchanged.
    static QString GetDateString(const QDateTime& date, const QString& pattern);
};

} // namespace Tavlo::Util
