/*
 * Keeps one room server's record alive in Redis: start() writes it on the caller's thread, then
 * the periodic task repeats renew() with whatever load setLoad() stored last.
 */
#include "cluster/RoomRegistration.h"

#include "Log.h"

RoomRegistration::RoomRegistration(const std::string& redisHost, uint16_t redisPort, RoomServerRecord self)
    : _redis(redisHost, redisPort),
      _self(std::move(self)),
      _renewal("registry: renewal", kRenewEvery, [this](std::string& error) { return renew(error); }) {}

RoomRegistration::~RoomRegistration() { stop(); }

void RoomRegistration::setLoad(int players, int64_t atMs) {
    std::lock_guard<std::mutex> lock(_mutex);
    _self.load = players;
    _self.loadAtMs = atMs;
}

bool RoomRegistration::renew(std::string& error) {
    std::string json;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Serialized under the lock so that the load and its time belong together; the command
        // runs after it, so setLoad() does not wait on Redis.
        json = _self.toJson();
    }
    RedisClient::Reply reply;
    return _redis.command({"SET", _self.key(), json, "EX", std::to_string(kExpirySeconds)}, reply, error);
}

bool RoomRegistration::start(std::string& error) {
    if (!renew(error)) return false;
    Log::info("registry: room server %s:%u registered at Redis %s", _self.host.c_str(), unsigned(_self.port),
              _redis.address().c_str());
    _registered = true;
    _renewal.start();
    return true;
}

void RoomRegistration::stop() {
    // Nothing to delete after a failed start() or an earlier stop().
    if (!_registered) return;
    _registered = false;
    // Ended before the DEL, since a renewal after it would bring the key back for up to 3 s.
    _renewal.stop();
    RedisClient::Reply reply;
    std::string error;
    if (!_redis.command({"DEL", _self.key()}, reply, error)) {
        Log::warn("registry: could not remove %s (%s); it expires by itself", _self.key().c_str(), error.c_str());
    }
}
