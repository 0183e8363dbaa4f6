/*
 * Runs a task on a thread of its own, one wait and one call per round, until stop() sets a flag
 * and joins the thread.
 */
#include "cluster/PeriodicTask.h"

#include "Log.h"

PeriodicTask::PeriodicTask(std::string what, std::chrono::milliseconds period, Task task)
    : _what(std::move(what)), _period(period), _task(std::move(task)) {}

PeriodicTask::~PeriodicTask() { stop(); }

void PeriodicTask::start() { _thread = std::thread([this] { run(); }); }

void PeriodicTask::run() {
    bool failing = false;
    std::unique_lock<std::mutex> lock(_mutex);
    // False means a full period went by without a stop; a spurious wakeup only goes on waiting for
    // the rest of it.
    while (!_wake.wait_for(lock, _period, [this] { return _stopping; })) {
        // The task runs unlocked, so stop() can set the flag during a long round.
        lock.unlock();
        std::string error;
        const bool ok = _task(error);
        if (!ok && !failing) Log::warn("%s failed (%s); retrying", _what.c_str(), error.c_str());
        if (ok && failing) Log::info("%s works again", _what.c_str());
        failing = !ok;
        lock.lock();
    }
}

void PeriodicTask::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}
