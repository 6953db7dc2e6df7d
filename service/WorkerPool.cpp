/*
 * Runs jobs on a fixed set of threads that take them from _Queue in the order of submission.
 * TrySubmit adds a job under _Mutex and wakes one thread; Run takes it out under the same mutex
 * but calls it with the mutex free, so a job may itself submit others. After Stop the threads
 * leave only once the queue is empty.
 */
#include "WorkerPool.h"

#include "Util/Trace.h"

#include <pthread.h>

namespace Tavlo::Service {

WorkerPool::WorkerPool(QString name, int threads, int queueLimit, std::function<void()> threadStart,
                       std::function<void()> threadEnd)
    : _Name(std::move(name)), _QueueLimit(std::max(0, queueLimit)), _ThreadStart(std::move(threadStart)),
      _ThreadEnd(std::move(threadEnd))
{
    // _Threads is the last member, so all that Run uses exists before the first thread starts.
    threads = std::max(1, threads);
    _Threads.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        _Threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool()
{
    Stop();
}

void WorkerPool::Stop()
{
    {
        std::lock_guard lock(_Mutex);
        _Stopping = true;
    }
    _Wake.notify_all();
    // The joinable test lets the destructor call Stop again after an explicit Stop.
    for (std::thread& t : _Threads)
        if (t.joinable()) t.join();
}

bool WorkerPool::TrySubmit(std::function<void()> job, int* waiting)
{
    {
        std::lock_guard lock(_Mutex);
        if (waiting) *waiting = int(_Queue.size());
        // Jobs in hand count too: threads busy and a queue of queueLimit waiting is the most we take.
        if (_Stopping || int(_Queue.size()) >= _QueueLimit) return false;
        _Queue.push_back(std::move(job));
    }
    _Wake.notify_one();
    return true;
}

void WorkerPool::Run()
{
    const QByteArray threadName = _Name.left(15).toUtf8();
    pthread_setname_np(pthread_self(), threadName.constData());
    if (_ThreadStart) _ThreadStart();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_Mutex);
            _Wake.wait(lock, [this] { return _Stopping || !_Queue.empty(); });
            if (_Queue.empty()) break; // stopping, and nothing left
            job = std::move(_Queue.front());
            _Queue.pop_front();
        }
        // An exception leaving the thread would end the process.
        try {
            job();
        } catch (const std::exception& e) {
            Util::Trace::Write(_Name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    if (_ThreadEnd) _ThreadEnd();
}

int WorkerPool::Queued()
{
    std::lock_guard lock(_Mutex);
    return int(_Queue.size());
}

} // namespace Tavlo::Service
