// The server's clock: the millisecond times of every message (timeval, nexttimeval, TimeStamp) and of the
// simulation. Monotonic, so that a change of the wall clock never makes a room step backwards; clients
// only ever use differences against it (their clock sync measures the offset).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ServerClock {
public:
    static constexpr int64_t kMsPerSecond = 1000;

    static int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Wall-clock milliseconds since the epoch: the time rentals end in, which the player's device compares
    // with its own clock, and what other processes or machines read (room tickets).
    static int64_t wallMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // Today's date in UTC as "YYYY-MM-DD": the key of the day's bests.
    static std::string today();
};
