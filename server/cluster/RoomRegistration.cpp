#include "cluster/RoomRegistration.h"

#include "Log.h"

RoomRegistration::RoomRegistration(const std::string& redisHost, uint16_t redisPort, RoomServerRecord self)
    : _redis(redisHost, redisPort), _self(std::move(self)) {}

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
        json = _self.toJson();
    }
    RedisClient::Reply reply;
    return _redis.command({"SET", _self.key(), json, "EX", std::to_string(kExpirySeconds)}, reply, error);
}

bool RoomRegistration::start(std::string& error) {
    if (!renew(error)) return false;
    Log::info("registry: room server %s:%u registered at Redis %s", _self.host.c_str(), unsigned(_self.port),
              _redis.address().c_str());
    _thread = std::thread([this] { run(); });
    return true;
}

void RoomRegistration::run() {
    bool failing = false;
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_wake.wait_for(lock, kRenewEvery, [this] { return _stopping; })) {
        lock.unlock();
        std::string error;
        const bool ok = renew(error);
        // One line per outage, not one per second of it.
        if (!ok && !failing) Log::warn("registry: renewal failed (%s); retrying", error.c_str());
        if (ok && failing) Log::info("registry: renewed again");
        failing = !ok;
        lock.lock();
    }
}

void RoomRegistration::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping || !_thread.joinable()) return;
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
    RedisClient::Reply reply;
    std::string error;
    if (!_redis.command({"DEL", _self.key()}, reply, error)) {
        Log::warn("registry: could not remove %s (%s); it expires by itself", _self.key().c_str(), error.c_str());
    }
}
