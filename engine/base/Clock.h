// Every time the engine and the game read comes from here, so that tests and fixed-step runs can drive
// time by hand. The real clock reads the system; the manual clock holds one microsecond count since the
// Unix epoch that only setManual/advance change.
#pragma once

#include <cstdint>

namespace engine {

// The time of day split like gettimeofday's result; the game seeds lrand48 from the microseconds field.
struct TimeOfDay {
    int64_t seconds = 0;
    int64_t microseconds = 0;  // 0..999999
};

class Clock {
public:
    // Microseconds and milliseconds on a clock that never goes back (steady when real).
    static int64_t nowUs();
    static int64_t nowMs() { return nowUs() / 1000; }
    // Wall time of day.
    static TimeOfDay timeOfDay();

    // Switches to the manual clock at the given time (microseconds since the epoch).
    static void setManual(int64_t epochUs = kDefaultManualStartUs);
    static void advanceUs(int64_t us);
    static void advanceSeconds(double seconds);
    static void useReal();
    static bool isManual();

    // A fixed, plausible date, so that manual runs are repeatable and time-of-day seeds are stable.
    static constexpr int64_t kDefaultManualStartUs = 1700000000LL * 1000000LL;
};

}  // namespace engine
