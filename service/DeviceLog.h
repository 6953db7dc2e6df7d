#pragma once
// DeviceLog: device sightings (first and last seen) written off the request path. Sightings wait in
// a bounded queue and one thread with its own connection writes all that wait in one transaction
// every FlushMs; when the queue is full a sighting is dropped (and counted) rather than held. Stop()
// (and the destructor) writes what is left. While the database is away, what waits is kept (within
// the same bound) and written when it answers again. Sightings are bookkeeping, not submissions: a process
// killed outright loses those of its last FlushMs at most.
#include "Store.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Tavlo::Service {

class DeviceLog : public SightingSink
{
public:
    static constexpr int FlushMs = 25;
    static constexpr int RetryMs = 1000; // after a round the database did not take
    static constexpr size_t QueueLimit = 50'000;

    // dbAddress: as for Database; the writer opens its own connection to it.
    explicit DeviceLog(QString dbAddress);
    ~DeviceLog() override;
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    // On any thread; returns at once.
    void Record(DeviceSighting sighting) override;
    // Writes what is queued and ends the writer; later sightings are dropped.
    void Stop();
    qint64 Dropped() const { return _Dropped.load(); }

private:
    void Run();

    QString _Address;
    std::mutex _Mutex;
    std::condition_variable _Wake;
    std::vector<DeviceSighting> _Queue;
    bool _Stopping = false;
    std::atomic<qint64> _Dropped{0};
    std::thread _Thread;
};

} // namespace Tavlo::Service
