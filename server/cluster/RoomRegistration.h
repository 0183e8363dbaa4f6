// A room-role process in the registry: its record under its key, written again every kRenewEvery with an
// expiry of kExpirySeconds, by a thread of its own. A process that dies stops renewing, and its key (so
// the lobbies' knowledge of it) is gone within the expiry; one that stops cleanly deletes it at once.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "cluster/PeriodicTask.h"
#include "cluster/RedisClient.h"
#include "cluster/RoomServerRecord.h"

class RoomRegistration {
public:
    static constexpr std::chrono::milliseconds kRenewEvery{1000};
    static constexpr int kExpirySeconds = 3;

    RoomRegistration(const std::string& redisHost, uint16_t redisPort, RoomServerRecord self);
    ~RoomRegistration();

    // Registers once, then keeps renewing; false with the reason when the first registration fails.
    bool start(std::string& error);
    // Deletes the key and ends the thread.
    void stop();
    // Players in this server's rooms and when they were counted (wall-clock ms), sent with the next
    // renewal; from any thread.
    void setLoad(int players, int64_t atMs);

private:
    bool renew(std::string& error);

    RedisClient _redis;
    std::mutex _mutex;  // guards _self's load
    RoomServerRecord _self;
    bool _registered = false;
    PeriodicTask _renewal;
};
