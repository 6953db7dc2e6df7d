#pragma once
// The text forms of numbers used by every accessor, address and XML attribute.
#include <QString>

namespace Tavlo::Util::NumberText {

// Shortest decimal text that reads back to the same number: 245 -> "245", 2.5 -> "2.5",
// NaN -> "NaN", infinities -> "Infinity" / "-Infinity".
QString Format(double value);
// The same text as UTF-8 in buffer, which it returns; whole numbers (ids, mostly) are written
// without a QString in between.
const char* FormatUtf8(double value, char (&buffer)[32]);

// Reads decimal or "0x" hexadecimal, blanks around it allowed; an empty text is 0; anything
// else is NaN.
double Parse(QStringView text);
double Parse(const char* utf8);

} // namespace Tavlo::Util::NumberText
