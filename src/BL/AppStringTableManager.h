#pragma once
// AppStringTableManager: the app's one string table manager, plus the date and weather lookups.
#include "StringTableManager.h"

#include <QDateTime>
#include <QLocale>

namespace Tavlo::BL {

class AppStringTableManager : public Tavlo::BL::StringTableManager
{
    Q_OBJECT

public:
    static AppStringTableManager& Instance();
    // Tests start from empty tables.
    static void ResetForTest();

    // Adds the table request to the controller's current batch; LanguageId only when > -1, so the service
    // answers in the language it chose in the same batch.
    void AddStringTableRequest(double appId, double languageId = -1);

    // The date written by the table's "Format_Date" pattern.
    Q_INVOKABLE QString GetDateString(const QDateTime& date) const;
    // The text of "WeatherCode_" + code.
    Q_INVOKABLE QString GetWeatherString(const QString& code) const;
    // The form of numbers of the texts' language ("Format_Language"); the C form when none is named.
    QLocale ContentLocale() const;
    // A number as the texts' language writes it: the shortest form, with its decimal separator
    // ("1,6" in German).
    Q_INVOKABLE QString FormatNumber(double value) const;

private:
    AppStringTableManager() = default;

    static inline AppStringTableManager* _Instance = nullptr;
};

} // namespace Tavlo::BL
