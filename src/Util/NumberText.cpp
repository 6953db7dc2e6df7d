/*
 * Converts doubles to text and back under one fixed grammar that ignores the user's locale. Format
 * picks the text form, and FormatUtf8 puts the same text in a caller's buffer, with a short cut
 * for whole numbers. Parse trims blanks, tries hexadecimal, then checks decimal text by hand
 * before QLocale converts it. Unreadable text comes back as NaN, which a caller has to test with
 * isnan, as NaN equals nothing.
 */
#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tavlo::Util::NumberText {

QString Format(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Whole numbers within the exact integer range are written without exponent.
    if (std::trunc(value) == value && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const char* FormatUtf8(double value, char (&buffer)[32])
{
    // Within this range every whole double is an exact 64-bit integer, and Format writes it in
    // plain digits too ("-0" included, which both write as "0").
    if (std::trunc(value) == value && std::fabs(value) < 9.0e18) {
        // At most 20 characters come out, a sign and 19 digits, so the 31 bytes offered suffice
        // and the error code needs no check. to_chars writes no terminator, hence the next
        // statement.
        const std::to_chars_result end =
            std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<long long>(value));
        *end.ptr = 0;
        return buffer;
    }
    // The longest texts Format gives are 22 bytes ("-" and 21 digits) and 24 (shortest round trip).
    const QByteArray text = Format(value).toUtf8();
    const size_t length = std::min(size_t(text.size()), sizeof buffer - 1);
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = 0;
    return buffer;
}

// Only these six ASCII blanks count; a no-break space stays in the text and makes Parse return
// NaN.
static bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

double Parse(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    QStringView t = text.mid(b, e - b);
    if (t.isEmpty())
        return 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        double v = 0;
        for (qsizetype i = 2; i < t.size(); ++i) {
            char16_t c = t[i].unicode();
            int d = c - '0';
            if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (!(c >= '0' && c <= '9'))
                return nan;
            // The sum is a double, so long input loses low digits instead of wrapping: "0x1F"
            // gives 1, then 1 * 16 + 15 = 31.
            v = v * 16 + d;
        }
        return v;
    }
    // Decimal: optional sign, digits with an optional fraction, optional exponent.
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    if (t.mid(i) == u"Infinity")
        return t[0] == u'-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    bool digits = false;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i, digits = true;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i, digits = true;
    }
    // "5." and ".5" get past here; "." and a lone sign do not.
    if (!digits)
        return nan;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        bool expDigits = false;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i, expDigits = true;
        if (!expDigits)
            return nan;
    }
    if (i != t.size())
        return nan;
    bool ok = false;
    static const QLocale c = QLocale::c();
    double v = c.toDouble(t, &ok);
    return ok ? v : nan;
}

double Parse(const char* utf8)
{
    if (!utf8 || !*utf8)
        return 0;
    return Parse(QString::fromUtf8(utf8));
}

} // namespace Tavlo::Util::NumberText
