#include "DeviceLog.h"

#include "Util/Trace.h"

#include <chrono>
#include <memory>

namespace Tavlo::Service {

DeviceLog::DeviceLog(QString dbAddress) : _Address(std::move(dbAddress))
{
    _Queue.reserve(1024);
    _Thread = std::thread([this] { Run(); });
}

DeviceLog::~DeviceLog()
{
    Stop();
}

void DeviceLog::Record(DeviceSighting sighting)
{
    std::lock_guard lock(_Mutex);
    if (_Stopping || _Queue.size() >= QueueLimit) {
        ++_Dropped;
        return;
    }
    _Queue.push_back(std::move(sighting));
}

void DeviceLog::Stop()
{
    {
        std::lock_guard lock(_Mutex);
        _Stopping = true;
    }
    _Wake.notify_all();
    if (_Thread.joinable()) _Thread.join();
}

void DeviceLog::Run()
{
    std::unique_ptr<Database> db;
    std::unique_ptr<Store> store;
    std::vector<DeviceSighting> batch;
    bool last = false;
    int waitMs = FlushMs;
    while (!last) {
        {
            std::unique_lock lock(_Mutex);
            _Wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return _Stopping; });
            last = _Stopping;
            if (batch.empty()) {
                batch.swap(_Queue);
            } else {
                // Sightings kept from a round that failed go first.
                batch.insert(batch.end(), _Queue.begin(), _Queue.end());
                _Queue.clear();
            }
        }
        if (batch.empty()) continue;
        try {
            if (!store) {
                db = std::make_unique<Database>(_Address);
                store = std::make_unique<Store>(*db);
            }
            store->WriteDevices(batch);
            batch.clear();
            waitMs = FlushMs;
        } catch (const std::exception& e) {
            // Written again (upserts of the same times) once the database answers; opened anew.
            Util::Trace::Write(QStringLiteral("Devices: %1 sightings not written yet: %2")
                                   .arg(batch.size())
                                   .arg(QString::fromUtf8(e.what())));
            store.reset();
            db.reset();
            waitMs = RetryMs;
            if (last || batch.size() > QueueLimit) {
                _Dropped += qint64(batch.size());
                batch.clear();
            }
        }
    }
    store.reset();
    db.reset(); // closed on the thread that opened it
}

} // namespace Tavlo::Service
