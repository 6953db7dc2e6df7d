#pragma once
// StringTableManager: the current string table. Lookups by GetString show a visible "[key]" for a missing
// text, so a gap in a client's table is seen on screen; direct reads give no text instead.
#include "ServiceAccess/Transfer/TransferData.h"
#include "Util/StringObject.h"

#include <QObject>
#include <QString>
#include <optional>

namespace Tavlo::BL {

class ILanguage;

class StringTableManager : public QObject
{
    Q_OBJECT

public:
    const Util::StringObject& Strings() const { return _Strings; }
    // The language's table replaces the current one.
    void InitialStringTable(const ILanguage& language);
    // The table request's callback: a StringTableResponse replaces the table whole; any other record is
    // ignored. Texts already taken from the old table are not refreshed.
    virtual void HandleResponse(const ServiceAccess::TransferDataPtr& data);

    // The entry's text, or "[" + key + "]" when the key is missing or has no value.
    Q_INVOKABLE QString GetString(const QString& key) const;
    // The entry's text, or a null QString when missing (no marker).
    Q_INVOKABLE QString ReadString(const QString& key) const
    {
        return _Strings.Value(key).value_or(QString());
    }
    // The entry's text, or the built-in text when the entry is missing or blank.
    Q_INVOKABLE QString ReadStringOr(const QString& key, const QString& builtIn) const
    {
        const QString text = ReadString(key);
        return text.trimmed().isEmpty() ? builtIn : text;
    }

protected:
    explicit StringTableManager(QObject* parent = nullptr) : QObject(parent) {}

    Util::StringObject _Strings;
};

} // namespace Tavlo::BL
