#include "EmailAddress.h"

#include <QRegularExpression>

namespace Tavlo::Util::EmailAddress {

QString Normalized(const QString& typed)
{
    qsizetype end = typed.size();
    while (end > 0 && typed.at(end - 1).isSpace())
        --end;
    return typed.left(end);
}

bool IsValid(const QString& text)
{
    // Both cases spelled out: a caseless match would also take look-alikes such as the Kelvin sign.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([A-Za-z0-9._%+\-]+@(?:[A-Za-z0-9\-]+\.)+[A-Za-z]{2,63})")));
    return pattern.match(text).hasMatch();
}

} // namespace Tavlo::Util::EmailAddress
