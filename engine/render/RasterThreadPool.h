// A few threads that help the software rasteriser fill one frame: the frame is cut into bands of rows and
// each band is drawn by whichever thread takes it next. The workers only ever read the draw list and the
// textures and write their own rows of the target, while the calling thread waits, so nothing of the game
// runs off the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <type_traits>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RasterThreadPool {
public:
    // A job borrowed for the length of one run(): a callable taken by reference, so that handing it over
    // copies and allocates nothing (a std::function of a frame's lambda would, every frame).
    class JobRef {
    public:
        template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, JobRef>>>
        JobRef(const F& job)  // NOLINT: converts from any callable, as std::function does
            : _job(&job), _call([](const void* j, int index) { (*static_cast<const F*>(j))(index); }) {}
        void operator()(int index) const { _call(_job, index); }

    private:
        const void* _job;
        void (*_call)(const void*, int);
    };

    // The pool the rasteriser shares; its threads start the first time a job needs them.
    static RasterThreadPool& shared();

    RasterThreadPool() = default;
    ~RasterThreadPool();
    RasterThreadPool(const RasterThreadPool&) = delete;
    RasterThreadPool& operator=(const RasterThreadPool&) = delete;

    // Runs job(0) … job(count - 1), each exactly once, on the pool and on the calling thread, and returns
    // when all have finished. Jobs must not depend on one another's order.
    void run(int count, JobRef job);

    // Threads that share a job, the caller included; 1 draws everything on the caller. The default is the
    // CPUs this process may run on (its affinity, which a container or `taskset` narrows), at most
    // kMaxThreads.
    int threadCount() const { return _threadCount; }
    void setThreadCount(int count);
    static int defaultThreadCount();

    static constexpr int kMaxThreads = 8;

private:
    void startWorkers();
    void stopWorkers();
    void workerLoop();
    // Takes and runs jobs of the current generation until none are left.
    void drain();

    int _threadCount = defaultThreadCount();

    std::mutex _runMutex;  // one job at a time, should two threads ever draw at once
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _finished;
    std::vector<std::thread> _workers;
    bool _stopping = false;
    uint64_t _generation = 0;           // bumped for every job, so a worker sees each one once
    const JobRef* _job = nullptr;
    int _count = 0;
    int _next = 0;                      // the next job index to hand out
    int _busy = 0;                      // workers inside the current generation
};

}  // namespace engine
