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
    static inline const QString LabelPreview = QStringLiteral("Label_Preview");
    // The note while the device's copy is shown, and what a request it cannot answer says then.
    static inline const QString LabelOffline = QStringLiteral("Label_Offline");
    static inline const QString ErrorOffline = QStringLiteral("Error_Offline");
    // Said, without blocking the screen, while a menu entry waits for the device's position.
    static inline const QString GpsSearching = QStringLiteral("Label_GPS_Searching");
    static inline const QString OldVersionCode = ServiceAccess::TransferFaultEvent::OLD_VERSION;
    static inline const QString ServiceErrorCode = ServiceAccess::TransferFaultEvent::SERVICE_ERROR;
    // Shown when the service did not take a form's data.
    static inline const QString ErrorSubmissionRefused = QStringLiteral("Error_Submission_Refused");

    // GetString of the string table ("[key]" for a missing key).
    static QString Get(const QString& key);
    // A direct read: no text for a missing key.
    static QString Direct(const QString& key);
    // A direct read, with the built-in text for an entry the client left empty too: for messages
    // that must say something.
    static QString NonEmpty(const QString& key);
};

} // namespace Tavlo::App
