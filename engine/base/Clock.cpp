/*
 * Each time query checks an atomic flag, then reads either the system's clocks or one shared
 * manual count that serves both intervals and dates.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

std::atomic<bool> manualMode{false};
std::atomic<int64_t> manualUs{Clock::kDefaultManualStartUs};

}  // namespace

int64_t Clock::nowUs() {
    if (manualMode.load(std::memory_order_acquire)) return manualUs.load(std::memory_order_acquire);
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeOfDay Clock::timeOfDay() {
    int64_t us;
    if (manualMode.load(std::memory_order_acquire)) {
        us = manualUs.load(std::memory_order_acquire);
    } else {
        using namespace std::chrono;
        us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    // A count of 1700000000250000 splits into 1700000000 s and 250000 us.
    return TimeOfDay{us / 1000000, us % 1000000};
}

void Clock::setManual(int64_t epochUs) {
    // The count is stored before the flag's release, so a thread that sees manual mode switched on
    // here also sees this start time.
    manualUs.store(epochUs, std::memory_order_release);
    manualMode.store(true, std::memory_order_release);
}

void Clock::advanceUs(int64_t us) { manualUs.fetch_add(us, std::memory_order_acq_rel); }

// Rounds instead of truncating: a step of 1/60 s adds 16667 us, not 16666.
void Clock::advanceSeconds(double seconds) { advanceUs(static_cast<int64_t>(std::llround(seconds * 1e6))); }

void Clock::useReal() { manualMode.store(false, std::memory_order_release); }

bool Clock::isManual() { return manualMode.load(std::memory_order_acquire); }

}  // namespace engine
