/*
 * Turns Qt Positioning's sources into the app's own position source. CreateSource picks a replayed
 * NMEA file when a name was given, else the platform's default source, and wraps it in QtSource.
 * From then on QtSource passes start, stop and interval down to the Qt source, and sends its fixes
 * and errors up as positionUpdated and failed.
 */
#include "QtGeoLocation.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <cmath>
#include <QNmeaPositionInfoSource>

namespace Tavlo::Core::Platform {

namespace {

double OrNotReported(const QGeoPositionInfo& info, QGeoPositionInfo::Attribute a)
{
    return info.hasAttribute(a) ? info.attribute(a) : Util::GEOLocationData::NotReported;
}

class QtSource : public GeoPositionSource
{
public:
    QtSource(QGeoPositionInfoSource* source, bool replay, QObject* parent)
        : GeoPositionSource(parent), _Source(source), _Replay(replay)
    {
        // Takes ownership: CreateSource makes the Qt source without a parent, so it lives exactly
        // as long as this wrapper.
        _Source->setParent(this);
        connect(_Source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (!info.isValid()) return;
            Util::GEOLocationData fix(info.coordinate().latitude(), info.coordinate().longitude());
            const double alt = info.coordinate().altitude();
            // A fix without height has NaN here, which would spread through later arithmetic;
            // receivers get the NotReported mark instead.
            fix.altitude = std::isnan(alt) ? Util::GEOLocationData::NotReported : alt;
            fix.speed = OrNotReported(info, QGeoPositionInfo::GroundSpeed);
            fix.heading = OrNotReported(info, QGeoPositionInfo::Direction);
            emit positionUpdated(fix);
        });
        connect(_Source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
            // A late or missing fix is no failure; the source keeps trying.
            if (e == QGeoPositionInfoSource::UpdateTimeoutError || e == QGeoPositionInfoSource::NoError) return;
            // Errors other than lost access, such as a closed source, arrive as failed(false).
            emit failed(e == QGeoPositionInfoSource::AccessError);
        });
    }
    bool IsMuted() const override { return _Source->error() == QGeoPositionInfoSource::AccessError; }
    // A replayed log has its own spacing; an interval below it only raises time-outs.
    void SetUpdateInterval(int ms) override { _Source->setUpdateInterval(_Replay ? 0 : ms); }
    void StartUpdates() override { _Source->startUpdates(); }
    void StopUpdates() override { _Source->stopUpdates(); }

private:
    QGeoPositionInfoSource* _Source;
    bool _Replay;
};

} // namespace

bool QtGeoLocation::IsSupported() const
{
    // Only asks whether the log exists; CreateSource can still return nullptr when it cannot be
    // opened.
    if (!_NmeaFile.isEmpty()) return QFile::exists(_NmeaFile);
    return !QGeoPositionInfoSource::availableSources().isEmpty();
}

GeoPositionSource* QtGeoLocation::CreateSource(QObject* parent)
{
    if (!_NmeaFile.isEmpty()) {
        auto* file = new QFile(_NmeaFile);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return nullptr;
        }
        auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        // The file hangs on the NMEA source and that one on QtSource, so deleting the wrapper
        // frees all three.
        file->setParent(nmea);
        nmea->setDevice(file);
        return new QtSource(nmea, true, parent);
    }
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) return nullptr;
    return new QtSource(source, false, parent);
}

} // namespace Tavlo::Core::Platform
