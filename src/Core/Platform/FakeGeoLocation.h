#pragma once
// A geolocation for tests: no geolocation at all, access blocked by the user, or fixes replayed
// (the listed fixes, one every ReplayIntervalMs after a source starts; Push delivers more).
#include "IGeoLocation.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace Tavlo::Core::Platform {

class FakeGeoLocation : public IGeoLocation
{
public:
    enum class Mode { Unsupported, Blocked, Replay };

    class Source : public GeoPositionSource
    {
    public:
        Source(FakeGeoLocation& owner, QObject* parent) : GeoPositionSource(parent), _Owner(owner)
        {
            QObject::connect(&_Timer, &QTimer::timeout, this, [this] {
                if (_Next >= _Owner.fixes.size()) return _Timer.stop();
                emit positionUpdated(_Owner.fixes.at(_Next++));
            });
        }
        bool IsMuted() const override { return _Owner.mode == Mode::Blocked; }
        void SetUpdateInterval(int ms) override { interval = ms; }
        void StartUpdates() override
        {
            running = true;
            ++_Owner.starts;
            if (_Owner.mode != Mode::Replay) return;
            _Next = 0;
            _Timer.setSingleShot(false);
            _Timer.setInterval(_Owner.replayIntervalMs);
            _Timer.start();
        }
        void StopUpdates() override
        {
            running = false;
            _Timer.stop();
        }
        void Deliver(const Util::GEOLocationData& fix)
        {
            if (running) emit positionUpdated(fix);
        }
        void Fail(bool accessDenied) { emit failed(accessDenied); }

        bool running = false;
        int interval = -1;

    private:
        FakeGeoLocation& _Owner;
        QTimer _Timer;
        int _Next = 0;
    };

    Mode mode = Mode::Replay;
    QList<Util::GEOLocationData> fixes;
    int replayIntervalMs = 10;
    int starts = 0;                  // StartUpdates calls over all sources
    QList<QPointer<Source>> sources; // every source made, in order

    bool IsSupported() const override { return mode != Mode::Unsupported; }
    GeoPositionSource* CreateSource(QObject* parent) override
    {
        if (mode == Mode::Unsupported) return nullptr;
        auto* s = new Source(*this, parent);
        sources.append(s);
        return s;
    }
    // Delivers a fix to every running source now.
    void Push(const Util::GEOLocationData& fix)
    {
        for (const auto& s : sources)
            if (s) s->Deliver(fix);
    }
    int RunningSources() const
    {
        int n = 0;
        for (const auto& s : sources)
            n += s && s->running;
        return n;
    }
};

} // namespace Tavlo::Core::Platform
