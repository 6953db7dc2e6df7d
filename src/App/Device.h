#pragma once
// Device: gathers the request parameters a content selection names, one element per key, and
// announces the list exactly once. The key "gps" adds the device's position as
// <GPS lat="…" long="…"/>; a key that fails, or has waited FirstFixTimeoutMs for a first fix,
// adds nothing. Deleting the Device cancels the gathering.
#include "Util/Xml.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace Tavlo::BL {
class GPSTracker;
}
namespace Tavlo::Util {
class GEOLocationData;
}

namespace Tavlo::App {

class Device : public QObject
{
    Q_OBJECT

public:
    static inline const QString TYPE = QStringLiteral("contentRequestParamsCreatedEvent");
    static inline const QString GPS_KEY = QStringLiteral("gps");
    static constexpr int GPS_INTERVAL_MS = 3000;
    // How long a "gps" key waits for a first fix; TAVLO_GPS_TIMEOUT_MS overrides the default.
    static int FirstFixTimeoutMs();
    static void SetFirstFixTimeoutMs(int ms) { _FirstFixTimeoutMs = ms; }

    explicit Device(QObject* parent = nullptr);
    ~Device() override;
    // Gathers one parameter per key; contentRequestParamsCreated follows when all are done.
    void CreateContentRequestParameters(const QStringList& keys);

    // <GPS lat long/> in shortest decimal texts.
    static Util::XmlElement GPSElement(const Util::GEOLocationData& fix);

signals:
    void contentRequestParamsCreated(const QList<Tavlo::Util::XmlElement>& contentRequestParams);

private:
    void Next();
    void GoOn(const Util::XmlElement* parameter);

    QStringList _ParamKeys;
    int _CurrentIndex = 0;
    QList<Util::XmlElement> _ParametersList;
    QPointer<BL::GPSTracker> _GPSPosition;
    QTimer _FirstFixTimer;
    bool _Waiting = false; // a "gps" step has not gone on yet
    bool _Finished = false;
    static inline int _FirstFixTimeoutMs = -1;
};

} // namespace Tavlo::App
