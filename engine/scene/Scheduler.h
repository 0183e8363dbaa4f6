// Runs everything that happens once per frame on the main thread: per-frame updates in priority order,
// timers, and the jobs other threads post for the main thread. Targets are opaque pointers (usually a
// node); pausing a target suspends all of its updates and timers. Scheduling and unscheduling from inside
// a callback is safe: an entry removed during a tick is never called again, an entry added during a tick
// first runs on the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Scheduler {
public:
    // Priority of the engine's own per-frame work (actions), which runs before every other update.
    static constexpr int kPrioritySystem = INT32_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One frame: updates (lowest priority first, then in the order scheduled), then timers.
    void update(float dt);

    // ---- Per-frame updates (one per target) ----------------------------------------------------------
    // Replaces the target's update if it has one. `paused` pauses the target (all its updates and timers).
    void scheduleUpdate(void* target, int priority, bool paused, ScheduleCallback callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // ---- Timers ---------------------------------------------------------------------------------------
    // Calls `callback` every `interval` seconds (each frame for 0) after `delay`, 1 + `repeat` times
    // (kRepeatForever: until unscheduled). A timer with the same target and key is replaced.
    void schedule(ScheduleCallback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(ScheduleCallback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    // The same for a member function of the target; the selector identifies the timer.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Removes the target's update and every timer of it.
    void unscheduleAllForTarget(void* target);
    // Removes everything (engine reset).
    void unscheduleAll();

    // Room ahead for `updates` per-frame updates and `pausedTargets` paused targets at once, the entries
    // made: scheduling and pausing (every node entering or leaving the running scene does) then allocate
    // nothing until those numbers are passed; past them everything still works, and grows.
    void reserve(size_t updates, size_t pausedTargets);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // ---- Main-thread jobs -----------------------------------------------------------------------------
    // Thread-safe: queues a job that the main thread runs on its next frame, in the order posted.
    void performFunctionInMainThread(std::function<void()> job);
    // Runs the jobs queued so far; jobs they post wait for the next call. The queue lock is not held
    // while a job runs, so a job may post more.
    void runMainThreadJobs();
    size_t pendingMainThreadJobs() const;
    void clearMainThreadJobs();

private:
    struct UpdateEntry {
        void* target = nullptr;
        int priority = 0;
        uint64_t order = 0;
        ScheduleCallback callback;
        bool removed = false;
    };
    struct Timer {
        void* target = nullptr;
        std::string key;
        SEL_SCHEDULE selector = nullptr;
        ScheduleCallback callback;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        bool delayDone = false;
        bool removed = false;
    };

    void insertPendingUpdates();
    void compact();
    void tickTimer(Timer& timer, float dt);
    void fireTimer(Timer& timer, float dt);
    Timer* findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const;
    std::unique_ptr<UpdateEntry> takeUpdateEntry();
    std::unique_ptr<Timer> takeTimer();
    UpdateEntry* updateOf(const void* target) const;
    void forgetUpdateOf(const void* target);

    std::vector<std::unique_ptr<UpdateEntry>> _updates;   // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;
    // Sorted by target, searched by halves: a node map would allocate a node per scheduled target.
    std::vector<std::pair<const void*, UpdateEntry*>> _updateByTarget;
    std::vector<std::unique_ptr<Timer>> _timers;          // in the order scheduled
    // Entries and timers that have run their course, kept for the next ones, so that scheduling (every
    // node entering the running scene does) allocates nothing once these have grown.
    std::vector<std::unique_ptr<UpdateEntry>> _spareUpdates;
    std::vector<std::unique_ptr<Timer>> _spareTimers;
    // Sorted, so that a look-up is a binary search and pausing a target (every node leaving the running
    // scene does) allocates nothing once the vector has grown.
    std::vector<const void*> _paused;
    uint64_t _nextOrder = 0;
    int _tickDepth = 0;
    bool _needsCompact = false;

    mutable std::mutex _jobsMutex;
    std::vector<std::function<void()>> _jobs;
};

}  // namespace engine
