#pragma once
// WorkerPool: a fixed number of threads working off a bounded queue. A job that finds the queue full
// is refused at once (the caller answers "busy") instead of waiting without bound.
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Tavlo::Service {

class WorkerPool
{
public:
    // threadStart and threadEnd run on each worker thread around its jobs (per-thread resources).
    WorkerPool(QString name, int threads, int queueLimit, std::function<void()> threadStart = {},
               std::function<void()> threadEnd = {});
    ~WorkerPool(); // Stop()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full or the pool is stopping; the job is then not run. waiting: set to
    // the number of jobs queued ahead of this one.
    bool TrySubmit(std::function<void()> job, int* waiting = nullptr);
    // Refuses new jobs, finishes the jobs queued and joins the threads. The pool stays usable for
    // TrySubmit (which refuses) until it is destroyed. Call from one thread.
    void Stop();
    int Threads() const { return int(_Threads.size()); }
    // Jobs waiting for a thread.
    int Queued();

private:
    void Run();

    QString _Name;
    int _QueueLimit;
    std::function<void()> _ThreadStart, _ThreadEnd;
    std::mutex _Mutex;
    std::condition_variable _Wake;
    std::deque<std::function<void()>> _Queue;
    bool _Stopping = false;
    std::vector<std::thread> _Threads;
};

} // namespace Tavlo::Service
