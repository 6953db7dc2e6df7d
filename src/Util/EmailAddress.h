#pragma once
// EmailAddress: the one address rule of the forms, used by the app before it sends and by the
// service before it stores. Local part of A-Z, digits and "._%+-", an at sign, one or more labels of
// letters, digits and "-" each followed by ".", and a top-level part of 2 to 63 letters; letters in
// any case, nothing else before or after.
#include <QString>

namespace Tavlo::Util::EmailAddress {

// The address as a guest means it: blanks that a keyboard's autocomplete leaves at the end are cut.
QString Normalized(const QString& typed);
// True when the text, as it stands, is an address of the form above.
bool IsValid(const QString& text);

} // namespace Tavlo::Util::EmailAddress
