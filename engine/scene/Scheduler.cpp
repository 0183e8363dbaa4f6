/*
 * Drives per-frame updates, timers and posted jobs. A new update waits in _pendingUpdates while a
 * tick runs, then moves to its sorted place in _updates; once removed, it goes to _spareUpdates
 * for reuse, as a timer goes from _timers to _spareTimers. Removing only sets a flag, and the
 * vectors are tidied when _tickDepth is 0, so that update can walk them by index while callbacks
 * schedule and unschedule. _updateByTarget and _paused stay sorted by address for binary search.
 * Only the job queue is guarded by a mutex; the rest must be used from one thread.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {
namespace {

// Frame times such as 1/60 s do not add up exactly in binary: six of them come out a hair under 0.1.
// A timer counts as due within this margin, so that it fires on the frame a person would expect.
constexpr double kDueTolerance = 1e-6;

// std::less is used because it gives a total order over unrelated pointers, which the plain <
// operator does not promise; every search and insertion in the sorted vectors must use the same
// order.
bool isPaused(const std::vector<const void*>& paused, const void* target) {
    return std::binary_search(paused.begin(), paused.end(), target, std::less<const void*>());
}

void addPaused(std::vector<const void*>& paused, const void* target) {
    auto at = std::lower_bound(paused.begin(), paused.end(), target, std::less<const void*>());
    if (at == paused.end() || *at != target) paused.insert(at, target);
}

void removePaused(std::vector<const void*>& paused, const void* target) {
    auto at = std::lower_bound(paused.begin(), paused.end(), target, std::less<const void*>());
    if (at != paused.end() && *at == target) paused.erase(at);
}

}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::update(float dt) {
    // A counter rather than a flag, so that an update called from inside a callback does not tidy
    // the vectors while the outer one is still walking them.
    ++_tickDepth;
    for (size_t i = 0, n = _updates.size(); i < n; ++i) {
        UpdateEntry* entry = _updates[i].get();
        // Tested right before each call, so a callback that removes or pauses a later target still
        // stops it in this frame.
        if (entry->removed || isPaused(_paused, entry->target)) continue;
        entry->callback(dt);
    }
    // A callback in this loop may append timers, which lie past n and wait for the next frame. The
    // append can move the vector's storage, but the Timer itself stays where it is.
    for (size_t i = 0, n = _timers.size(); i < n; ++i) {
        Timer* timer = _timers[i].get();
        if (timer->removed || isPaused(_paused, timer->target)) continue;
        tickTimer(*timer, dt);
    }
    --_tickDepth;
    if (_tickDepth == 0) {
        insertPendingUpdates();
        if (_needsCompact) compact();
    }
}

// elapsed gathers time first against the delay, then against the interval. With a delay of 0.5, an
// interval of 0.2 and 0.75 seconds gathered, the delay's call comes first and leaves 0.25, one
// interval call follows, and 0.05 is kept for later frames.
void Scheduler::tickTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    if (!timer.delayDone) {
        if (timer.delay > 0.0) {
            if (timer.elapsed + kDueTolerance < timer.delay) return;
            timer.elapsed -= timer.delay;
            timer.delayDone = true;
            fireTimer(timer, static_cast<float>(timer.delay));
            // An every-frame timer has had this frame's call; an interval timer may owe more.
            if (timer.removed || timer.interval <= 0.0) return;
        }
        timer.delayDone = true;
    }
    if (timer.interval <= 0.0) {
        // Every frame: one call with the frame's time.
        double step = timer.elapsed;
        timer.elapsed = 0.0;
        fireTimer(timer, static_cast<float>(step));
        return;
    }
    // A long frame is made up for with several calls, each given the interval as its time. removed
    // is tested each round because a callback may unschedule its timer, or the repeats may run
    // out, in mid-loop.
    while (!timer.removed && timer.elapsed + kDueTolerance >= timer.interval) {
        timer.elapsed -= timer.interval;
        // Firing within the tolerance, slightly early, would leave a tiny negative rest.
        if (timer.elapsed < 0.0) timer.elapsed = 0.0;
        fireTimer(timer, static_cast<float>(timer.interval));
    }
}

void Scheduler::fireTimer(Timer& timer, float dt) {
    ++timer.timesExecuted;
    // repeat counts the calls after the first: with repeat 2, the third call makes timesExecuted
    // 3, which is greater than 2, and so is the last. kRepeatForever is tested apart, so counting
    // never ends such a timer.
    bool last = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
    // Marked before the call, so that a callback rescheduling its own key is not undone afterwards.
    if (last) {
        timer.removed = true;
        _needsCompact = true;
    }
    if (timer.selector) {
        (static_cast<Ref*>(timer.target)->*timer.selector)(dt);
    } else if (timer.callback) {
        timer.callback(dt);
    }
}

void Scheduler::insertPendingUpdates() {
    if (_pendingUpdates.empty()) return;
    // No callback runs in here, so nothing joins the pending list while it is walked; clearing it keeps
    // its storage.
    for (auto& entry : _pendingUpdates) {
        if (entry->removed) {
            entry->callback = nullptr;
            _spareUpdates.push_back(std::move(entry));
            continue;
        }
        // order is unique, so two entries never tie and those of equal priority stay in the order
        // scheduled: (0, 7) goes after (0, 3) and before (5, 1).
        auto at = std::upper_bound(_updates.begin(), _updates.end(), entry,
                                   [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                                       if (a->priority != b->priority) return a->priority < b->priority;
                                       return a->order < b->order;
                                   });
        _updates.insert(at, std::move(entry));
    }
    _pendingUpdates.clear();
}

namespace {

// Moves the removed items of `items` to `spare` (their callbacks dropped, so that nothing they hold lives
// on), keeping the order of the others.
template <class T>
void moveRemoved(std::vector<std::unique_ptr<T>>& items, std::vector<std::unique_ptr<T>>& spare) {
    // kept is where the next survivor goes. Survivors slide down over the emptied slots, so at the
    // end everything from kept on is a null pointer and the resize destroys no entry.
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->removed) {
            items[i]->callback = nullptr;
            spare.push_back(std::move(items[i]));
        } else {
            if (kept != i) items[kept] = std::move(items[i]);
            ++kept;
        }
    }
    items.resize(kept);
}

}  // namespace

// Must not run during a tick: it shifts the entries that update reaches by index, and it drops
// callbacks, one of which may be running.
void Scheduler::compact() {
    _needsCompact = false;
    moveRemoved(_updates, _spareUpdates);
    moveRemoved(_timers, _spareTimers);
}

void Scheduler::reserve(size_t updates, size_t pausedTargets) {
    const size_t held = _updates.size() + _pendingUpdates.size() + _spareUpdates.size();
    _updates.reserve(updates);
    _pendingUpdates.reserve(updates);
    _updateByTarget.reserve(updates);
    // Every entry may be spare at once.
    _spareUpdates.reserve(std::max(updates, held));
    for (size_t n = held; n < updates; ++n) _spareUpdates.push_back(std::make_unique<UpdateEntry>());
    _paused.reserve(pausedTargets);
}

std::unique_ptr<Scheduler::UpdateEntry> Scheduler::takeUpdateEntry() {
    if (_spareUpdates.empty()) return std::make_unique<UpdateEntry>();
    // A used entry still carries its removed mark; resetting it to the defaults keeps the new
    // update from being skipped.
    std::unique_ptr<UpdateEntry> entry = std::move(_spareUpdates.back());
    _spareUpdates.pop_back();
    *entry = UpdateEntry();
    return entry;
}

std::unique_ptr<Scheduler::Timer> Scheduler::takeTimer() {
    if (_spareTimers.empty()) return std::make_unique<Timer>();
    std::unique_ptr<Timer> timer = std::move(_spareTimers.back());
    _spareTimers.pop_back();
    std::string key = std::move(timer->key);  // keeps the key's storage for the next key
    key.clear();
    *timer = Timer();
    timer->key = std::move(key);
    return timer;
}

// Covers pending updates as well as sorted ones. Removed entries leave the index at once, so a
// result other than null is a live update.
Scheduler::UpdateEntry* Scheduler::updateOf(const void* target) const {
    auto at = std::lower_bound(_updateByTarget.begin(), _updateByTarget.end(), target,
                               [](const std::pair<const void*, UpdateEntry*>& e, const void* t) {
                                   return std::less<const void*>()(e.first, t);
                               });
    return at != _updateByTarget.end() && at->first == target ? at->second : nullptr;
}

void Scheduler::forgetUpdateOf(const void* target) {
    auto at = std::lower_bound(_updateByTarget.begin(), _updateByTarget.end(), target,
                               [](const std::pair<const void*, UpdateEntry*>& e, const void* t) {
                                   return std::less<const void*>()(e.first, t);
                               });
    if (at != _updateByTarget.end() && at->first == target) _updateByTarget.erase(at);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, ScheduleCallback callback) {
    unscheduleUpdate(target);
    // Only ever adds a pause: passing false does not resume a target that is already paused.
    if (paused) addPaused(_paused, target);
    std::unique_ptr<UpdateEntry> entry = takeUpdateEntry();
    entry->target = target;
    entry->priority = priority;
    entry->order = _nextOrder++;
    entry->callback = std::move(callback);
    // Not there: unscheduleUpdate has just taken it out.
    auto at = std::lower_bound(_updateByTarget.begin(), _updateByTarget.end(), static_cast<const void*>(target),
                               [](const std::pair<const void*, UpdateEntry*>& e, const void* t) {
                                   return std::less<const void*>()(e.first, t);
                               });
    _updateByTarget.insert(at, {target, entry.get()});
    _pendingUpdates.push_back(std::move(entry));
    if (_tickDepth == 0) insertPendingUpdates();
}

void Scheduler::unscheduleUpdate(void* target) {
    UpdateEntry* entry = updateOf(target);
    if (!entry) return;
    entry->removed = true;
    forgetUpdateOf(target);
    _needsCompact = true;
    if (_tickDepth == 0) compact();
}

bool Scheduler::isUpdateScheduled(void* target) const { return updateOf(target) != nullptr; }

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const {
    for (const auto& timer : _timers) {
        if (timer->removed || timer->target != target) continue;
        // A selector matches only selector timers and a key only callback timers, so the two kinds
        // never replace each other.
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key)) return timer.get();
    }
    return nullptr;
}

void Scheduler::schedule(ScheduleCallback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    if (paused) addPaused(_paused, target);
    std::unique_ptr<Timer> timer = takeTimer();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    // Zero and negative intervals both become 0, which tickTimer takes as every frame.
    timer->interval = interval > 0.f ? interval : 0.0;
    timer->delay = delay > 0.f ? delay : 0.0;
    timer->repeat = repeat;
    _timers.push_back(std::move(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    unschedule(selector, target);
    // Converted from Ref* itself, because fireTimer casts the void* straight back to Ref*; only
    // the same type is sure to give the same address.
    void* key = static_cast<void*>(target);
    if (paused) addPaused(_paused, key);
    std::unique_ptr<Timer> timer = takeTimer();
    timer->target = key;
    timer->selector = selector;
    timer->interval = interval > 0.f ? interval : 0.0;
    timer->delay = delay > 0.f ? delay : 0.0;
    timer->repeat = repeat;
    _timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(target, key, nullptr)) {
        timer->removed = true;
        _needsCompact = true;
        if (_tickDepth == 0) compact();
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (Timer* timer = findTimer(static_cast<void*>(target), std::string(), selector)) {
        timer->removed = true;
        _needsCompact = true;
        if (_tickDepth == 0) compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return selector && findTimer(static_cast<const void*>(target), std::string(), selector) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (UpdateEntry* entry = updateOf(target)) {
        entry->removed = true;
        forgetUpdateOf(target);
        _needsCompact = true;
    }
    for (auto& timer : _timers) {
        if (timer->target == target && !timer->removed) {
            timer->removed = true;
            _needsCompact = true;
        }
    }
    // Drops the pause too; otherwise a later object at the same address would start out paused.
    removePaused(_paused, target);
    if (_tickDepth == 0 && _needsCompact) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : _updates) entry->removed = true;
    for (auto& entry : _pendingUpdates) entry->removed = true;
    for (auto& timer : _timers) timer->removed = true;
    _updateByTarget.clear();
    _paused.clear();
    _needsCompact = true;
    if (_tickDepth == 0) {
        insertPendingUpdates();  // every one removed: to the spares
        compact();
    }
}

void Scheduler::pauseTarget(void* target) { addPaused(_paused, target); }

void Scheduler::resumeTarget(void* target) { removePaused(_paused, target); }

bool Scheduler::isTargetPaused(const void* target) const { return isPaused(_paused, target); }

void Scheduler::performFunctionInMainThread(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(_jobsMutex);
    _jobs.push_back(std::move(job));
}

void Scheduler::runMainThreadJobs() {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard<std::mutex> lock(_jobsMutex);
        jobs.swap(_jobs);
    }
    for (auto& job : jobs) job();
}

size_t Scheduler::pendingMainThreadJobs() const {
    std::lock_guard<std::mutex> lock(_jobsMutex);
    return _jobs.size();
}

// Drops only the jobs still queued; a batch that runMainThreadJobs has already swapped out runs to
// its end.
void Scheduler::clearMainThreadJobs() {
    std::lock_guard<std::mutex> lock(_jobsMutex);
    _jobs.clear();
}

}  // namespace engine
