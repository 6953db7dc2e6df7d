/*
 * Turns sizes, amounts and variant values into display texts and fills numbered placeholders in
 * patterns. None of the functions changes shared state. Both Format overloads end in FormatValues,
 * which asks ValueText for the text of a value before putting it into the pattern.
 */
#include "StringUtil.h"

#include "NumberText.h"

#include <QStringList>
#include <cmath>

namespace Tavlo::Util {

namespace {
const QString EuroPrefix = QStringLiteral("€ ");
const QString EuroWholeSuffix = QStringLiteral(",-");
} // namespace

bool StringUtil::IsNullOrEmpty(const QString& text)
{
    if (text.isEmpty()) return true;
    return text.size() == 1 && text.at(0) == u' ';
}

bool StringUtil::IsStringEqual(const QString& a, const QString& b)
{
    // QString compares a null text equal to the empty one, which is the rule here.
    return a == b;
}

QString StringUtil::FormatSpace(double bytes)
{
    double value = bytes;
    const char* unit = " B";
    // The comparisons are strict, so a size equal to a limit keeps the smaller unit; 2560 bytes
    // passes the first limit only and gives 2560 / 1024 = "2.5 KB".
    if (bytes > OneGigaByte) {
        value = bytes / OneGigaByte;
        unit = " GB";
    } else if (bytes > OneMegaByte) {
        value = bytes / OneMegaByte;
        unit = " MB";
    } else if (bytes > OneKiloByte) {
        value = bytes / OneKiloByte;
        unit = " KB";
    }
    return QString::number(value, 'f', 1) + QLatin1String(unit);
}

QString StringUtil::FormatEuro(double amount)
{
    if (std::isnan(amount) || amount == 0) return QStringLiteral("");
    // Infinity equals its own trunc, so isfinite is needed to keep it out of the whole-amount
    // form.
    if (std::isfinite(amount) && std::trunc(amount) == amount)
        return EuroPrefix + NumberText::Format(amount) + EuroWholeSuffix;
    QString text = QString::number(amount, 'f', 2);
    text.replace(u'.', u',');
    return EuroPrefix + text;
}

QString StringUtil::ValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QStringLiteral("");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::Format(value.toDouble());
    case QMetaType::QStringList:
        return value.toStringList().join(u',');
    default:
        return value.toString();
    }
}

QString StringUtil::Format(const QString& pattern, const QVariantList& values)
{
    return FormatValues(pattern, values);
}

QString StringUtil::FormatValues(const QString& pattern, const QVariantList& values)
{
    if (pattern.isNull()) return QStringLiteral("");
    QVariantList list = values;
    if (values.size() == 1) {
        const int type = values.front().typeId();
        if (type == QMetaType::QVariantList)
            list = values.front().toList();
        else if (type == QMetaType::QStringList) {
            list.clear();
            for (const QString& s : values.front().toStringList())
                list.append(s);
        }
    }
    QString text = pattern;
    // The closing brace is part of the searched text, so "{1}" does not match inside "{10}". With
    // the values "a" and "b", "{0}-{1}" becomes "a-{1}" and then "a-b".
    for (qsizetype i = 0; i < list.size(); ++i)
        text.replace(u'{' + QString::number(i) + u'}', ValueText(list.at(i)));
    return text;
}

} // namespace Tavlo::Util
