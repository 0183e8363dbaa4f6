/*
 * Spreads numbered jobs over worker threads and the calling thread, and returns from run() only
 * when all of them are done. `_runMutex` admits one run or thread count change at a time, while
 * `_mutex` guards the job state the workers share. A job must therefore not call run() or
 * setThreadCount() on its own pool, as it would wait for itself.
 */
#include "engine/render/RasterThreadPool.h"

#include <algorithm>

#include <sched.h>

namespace engine {

RasterThreadPool& RasterThreadPool::shared() {
    static RasterThreadPool pool;
    return pool;
}

int RasterThreadPool::defaultThreadCount() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The affinity mask may allow fewer cores than the machine has.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) cores = CPU_COUNT(&allowed);
    return std::max(1, std::min(kMaxThreads, cores));
}

RasterThreadPool::~RasterThreadPool() { stopWorkers(); }

void RasterThreadPool::setThreadCount(int count) {
    std::lock_guard<std::mutex> running(_runMutex);
    count = std::max(1, std::min(kMaxThreads, count));
    if (count == _threadCount) return;
    stopWorkers();
    // The next run() that needs workers starts them.
    _threadCount = count;
}

void RasterThreadPool::startWorkers() {
    _stopping = false;
    // Counts from 1 because the caller of run() works too: a thread count of 4 starts 3 workers.
    for (int i = 1; i < _threadCount; ++i) _workers.emplace_back([this] { workerLoop(); });
}

void RasterThreadPool::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& worker : _workers) worker.join();
    _workers.clear();
}

void RasterThreadPool::drain() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (_next < _count) {
        int index = _next++;
        const JobRef& job = *_job;
        lock.unlock();
        // Runs unlocked, so that other threads can take the next index meanwhile.
        job(index);
        lock.lock();
    }
}

void RasterThreadPool::workerLoop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // Comparing generations means a notification sent before this worker waits isn't lost, and
        // one batch isn't entered twice.
        _wake.wait(lock, [&] { return _stopping || _generation != seen; });
        if (_stopping) return;
        seen = _generation;
        ++_busy;
        lock.unlock();
        drain();
        lock.lock();
        if (--_busy == 0) _finished.notify_all();
    }
}

void RasterThreadPool::run(int count, JobRef job) {
    if (count <= 0) return;
    std::lock_guard<std::mutex> running(_runMutex);
    if (_threadCount <= 1 || count == 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    if (_workers.empty()) startWorkers();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _job = &job;
        _count = count;
        _next = 0;
        ++_generation;
    }
    _wake.notify_all();
    drain();
    // Every job has been handed out; wait for the workers still finishing theirs. A worker that wakes late
    // finds nothing left and leaves at once.
    std::unique_lock<std::mutex> lock(_mutex);
    // Workers use `job` by pointer, so it must outlive their last call.
    _finished.wait(lock, [&] { return _busy == 0; });
    _job = nullptr;
    _count = 0;
}

}  // namespace engine
