#pragma once
// GPSTracker: position fixes from the device's geolocation, handed to one callback until stopped.
// An error (no geolocation, access blocked, the source failing) is reported once to the error
// callback and ends the tracking: nothing arrives after it.
#include "Core/Platform/IGeoLocation.h"
#include "Util/GEOLocationData.h"

#include <QObject>
#include <QPointer>
#include <functional>


namespace Tavlo::BL {

class GPSTracker : public QObject
{
    Q_OBJECT

public:
    static inline const QString LABEL_TURN_ON = QStringLiteral("Label_GPS_TurnOn");
    static inline const QString LABEL_NOT_SUPPORTED = QStringLiteral("Label_GPS_NotSupported");

    explicit GPSTracker(QObject* parent = nullptr);
    ~GPSTracker() override;

    // The error callback gets the string table's text for the fault (no text when the table
    // has none). A tracker that is already running is restarted.
    void StartTracking(std::function<void(const Util::GEOLocationData&)> callback,
                       std::function<void(const QString&)> errorCallback, int interval);
    // True when it stopped a delivery that was still running.
    bool StopTracking();
    bool IsTracking() const { return _GeoLocation != nullptr; }

private:
    void Fail(const QString& labelKey);

    QPointer<Core::Platform::GeoPositionSource> _GeoLocation;
    std::function<void(const Util::GEOLocationData&)> _Callback;
    std::function<void(const QString&)> _ErrorCallback;
};

} // namespace Tavlo::BL
