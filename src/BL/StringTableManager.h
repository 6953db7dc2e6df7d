#pragma once
// StringTableManager: the current string table, and the built-in table of one language behind it. A key
// the current table lacks is looked up in the built-in one; only a key neither has shows a visible
// "[key]" through GetString (a direct read gives no text instead).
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
    const Util::StringObject& BuiltInStrings() const { return _BuiltIn; }
    // The language's table replaces the current one and is the built-in table behind it.
    void InitialStringTable(const ILanguage& language);
    // The table request's callback: a StringTableResponse replaces the table whole; any other record is
    // ignored. Texts already taken from the old table are not refreshed. When the new table names its
    // language ("Format_Language") and the app carries it, the built-in texts behind it follow that
    // language, so a text it lacks is not shown in another.
    virtual void HandleResponse(const ServiceAccess::TransferDataPtr& data);

    // The entry's text, else the built-in text, else "[" + key + "]".
    Q_INVOKABLE QString GetString(const QString& key) const;
    // The entry's text, else the built-in text, else a null QString (no marker).
    Q_INVOKABLE QString ReadString(const QString& key) const;
    // ReadString, with the built-in text also for an entry the client left blank (the English one
    // when no table is installed): for messages, questions and marks that must say something.
    QString ReadNonBlank(const QString& key) const;

protected:
    explicit StringTableManager(QObject* parent = nullptr) : QObject(parent) {}

    Util::StringObject _Strings;
    Util::StringObject _BuiltIn;
};

} // namespace Tavlo::BL
