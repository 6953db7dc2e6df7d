#pragma once
// BuiltInTexts: every string-table key the app reads, with the German and the English text the app
// carries for it. A key the client's table lacks shows the built-in text of its language; the
// viewer's built-in tables and the service's key check both read this one list.
#include "StringObject.h"

#include <QString>
#include <QStringList>
#include <span>

namespace Tavlo::Util {

struct BuiltInText
{
    const char* key;
    const char* german;  // UTF-8
    const char* english; // UTF-8
};

class BuiltInTexts
{
public:
    // The languages carried, by their code.
    static inline const QString German = QStringLiteral("de");
    static inline const QString English = QStringLiteral("en");
    // The key whose text names the language of the texts and contents ("de", "en"): numbers and
    // distances are written in its form.
    static inline const QString LanguageKey = QStringLiteral("Format_Language");

    static std::span<const BuiltInText> All();
    // The row of this key; nullptr for a key the app does not read.
    static const BuiltInText* Find(QStringView key);
    // The built-in text of the key in that language ("de" or "en"); a null QString for an unknown key.
    static QString Text(QStringView key, const QString& language);
    static QStringList Keys();
    // A new table of every key with its text in that language; it refers to the texts above
    // instead of copying them.
    static StringObject Table(const QString& language);

    // German when the first preferred language the app carries is German ("de", "de-AT", "de_CH"),
    // English otherwise (also when none of them is carried).
    static QString LanguageFor(const QStringList& preferredLanguages);
    // "de" for "de-AT" or "DE_ch"; the empty text when the tag names no language the app carries.
    static QString CarriedLanguage(QStringView tag);
};

} // namespace Tavlo::Util
