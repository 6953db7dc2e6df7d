#pragma once
// The string-table keys and fault codes the application shell uses, in one place.
#include "ServiceAccess/Event/TransferFaultEvent.h"

#include <QString>

namespace Tavlo::App {

class AppTexts
{
public:
    static inline const QString ErrorOldVersion = QStringLiteral("Error_OldVersion");
    static inline const QString ErrorRetryRequest = QStringLiteral("Error_RetryRequest");
    static inline const QString DialogRetry = QStringLiteral("Dialog_Retry");
    static inline const QString DialogExit = QStringLiteral("Dialog_Exit");
    static inline const QString DialogUpdate = QStringLiteral("Dialog_Update");
    static inline const QString WebLoadError = QStringLiteral("Error_WebPage");
    // Shown when the client's table has no text for WebLoadError (the built-in table is fixed).
    static inline const QString WebLoadErrorDefault =
        QStringLiteral("Die Seite konnte nicht geladen werden. Bitte prüfen Sie die Verbindung.");
    // Said, without blocking the screen, while a menu entry waits for the device's position.
    static inline const QString GpsSearching = QStringLiteral("Label_GPS_Searching");
    static inline const QString GpsSearchingText = QStringLiteral("Position wird ermittelt …");
    static inline const QString OldVersionCode = ServiceAccess::TransferFaultEvent::OLD_VERSION;
    static inline const QString ServiceErrorCode = ServiceAccess::TransferFaultEvent::SERVICE_ERROR;
    // Shown when the service did not take a form's data; the built-in text stands in for a client
    // whose table lacks the key.
    static inline const QString ErrorSubmissionRefused = QStringLiteral("Error_Submission_Refused");
    static inline const QString SubmissionRefusedText =
        QStringLiteral("Ihre Angaben konnten leider nicht übernommen werden. Bitte prüfen Sie sie und "
                       "versuchen Sie es noch einmal.");

    // GetString of the string table ("[key]" for a missing key).
    static QString Get(const QString& key);
    // A direct read: no text for a missing key.
    static QString Direct(const QString& key);
    // A direct read, with this text for a missing or empty entry.
    static QString DirectOr(const QString& key, const QString& fallback);
};

} // namespace Tavlo::App
