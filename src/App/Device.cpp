#include "Device.h"

#include "BL/GPS/GPSTracker.h"
#include "Util/NumberText.h"

namespace Tavlo::App {

namespace {
constexpr int kDefaultFirstFixTimeoutMs = 15000;
}

int Device::FirstFixTimeoutMs()
{
    if (_FirstFixTimeoutMs < 0) {
        bool ok = false;
        const int fromEnv = qEnvironmentVariableIntValue("TAVLO_GPS_TIMEOUT_MS", &ok);
        _FirstFixTimeoutMs = ok && fromEnv >= 0 ? fromEnv : kDefaultFirstFixTimeoutMs;
    }
    return _FirstFixTimeoutMs;
}

Device::Device(QObject* parent) : QObject(parent)
{
    _FirstFixTimer.setSingleShot(true);
    connect(&_FirstFixTimer, &QTimer::timeout, this, [this] {
        // Indoors a first fix may never come: ask without the position rather than never.
        if (_GPSPosition) _GPSPosition->StopTracking();
        GoOn(nullptr);
    });
}

Device::~Device()
{
    _Finished = true;
}

Util::XmlElement Device::GPSElement(const Util::GEOLocationData& fix)
{
    Util::XmlElement gps = Util::XmlElement::Create("GPS");
    gps.SetAttribute("lat", Util::NumberText::Format(fix.latitude));
    gps.SetAttribute("long", Util::NumberText::Format(fix.longitude));
    return gps;
}

void Device::CreateContentRequestParameters(const QStringList& keys)
{
    _ParamKeys = keys;
    _CurrentIndex = 0;
    _ParametersList.clear();
    _Finished = false;
    Next();
}

void Device::Next()
{
    // Keys are matched exactly; an unknown key adds no parameter.
    while (_CurrentIndex < _ParamKeys.size()) {
        const QString key = _ParamKeys.at(_CurrentIndex++);
        if (key != GPS_KEY) continue;
        if (!_GPSPosition) _GPSPosition = new BL::GPSTracker(this);
        _Waiting = true;
        _FirstFixTimer.start(FirstFixTimeoutMs());
        // Each step goes on only once, whichever of fix, error and time-out comes first.
        _GPSPosition->StartTracking(
            [this](const Util::GEOLocationData& fix) {
                _GPSPosition->StopTracking();
                const Util::XmlElement gps = GPSElement(fix);
                GoOn(&gps);
            },
            [this](const QString&) { GoOn(nullptr); }, GPS_INTERVAL_MS);
        return;
    }
    if (_Finished) return;
    _Finished = true;
    emit contentRequestParamsCreated(_ParametersList);
}

void Device::GoOn(const Util::XmlElement* parameter)
{
    if (_Finished || !_Waiting) return; // this step has already gone on
    _Waiting = false;
    _FirstFixTimer.stop();
    if (parameter) _ParametersList.append(*parameter);
    // Continue from the event loop: the tracker that called us is still on the stack.
    QMetaObject::invokeMethod(this, [this] { Next(); }, Qt::QueuedConnection);
}

} // namespace Tavlo::App
