/*
 * Keeps a copy of the registered room servers in memory and chooses among them for new players.
 * start() draws the serial and does the first read on the caller's thread; from then on the
 * periodic task alone uses _redis, replacing _servers on success and calling dropStale() on
 * failure. pick() works on the copy under _mutex and notes each choice in _sent, which makes up
 * for loads that lag behind.
 */
#include "cluster/RoomDirectory.h"

#include <algorithm>
#include <string>

#include "Log.h"
#include "ServerClock.h"
#include "cluster/RoomRegistration.h"

RoomDirectory::RoomDirectory(const std::string& redisHost, uint16_t redisPort, std::chrono::milliseconds refreshEvery)
    : _redis(redisHost, redisPort), _reading("registry: reading the room servers", refreshEvery, [this](std::string& error) {
          if (refresh(error)) return true;
          dropStale();
          return false;
      }) {}

RoomDirectory::~RoomDirectory() { stop(); }

bool RoomDirectory::refresh(std::string& error) {
    std::vector<std::string> keys;
    std::string cursor = "0";
    do {
        RedisClient::Reply reply;
        if (!_redis.command({"SCAN", cursor, "MATCH", std::string(RoomServerRecord::kKeyPrefix) + "*", "COUNT", "1000"},
                            reply, error)) {
            return false;
        }
        if (reply.type != RedisClient::Reply::Type::Array || reply.elements.size() != 2) {
            error = "unexpected SCAN reply";
            return false;
        }
        cursor = reply.elements[0].text;
        for (const RedisClient::Reply& k : reply.elements[1].elements) keys.push_back(k.text);
    } while (cursor != "0");

    std::vector<RoomServerRecord> servers;
    // MGET without keys is an error in Redis, and an empty registry is a valid result.
    if (!keys.empty()) {
        std::vector<std::string> mget{"MGET"};
        mget.insert(mget.end(), keys.begin(), keys.end());
        RedisClient::Reply reply;
        if (!_redis.command(mget, reply, error)) return false;
        for (const RedisClient::Reply& value : reply.elements) {
            // Nil: expired between the scan and the read.
            if (value.type != RedisClient::Reply::Type::String) continue;
            // A record that does not parse is left out without failing the round.
            if (std::optional<RoomServerRecord> r = RoomServerRecord::fromJson(value.text)) servers.push_back(*r);
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _servers = std::move(servers);
    // Drops the history of servers that are gone; otherwise _sent would keep an entry for each
    // server ever picked from.
    for (auto it = _sent.begin(); it != _sent.end();) {
        const bool live = std::any_of(_servers.begin(), _servers.end(),
                                      [&](const RoomServerRecord& r) { return r.key() == it->first; });
        it = live ? std::next(it) : _sent.erase(it);
    }
    _lastRead = std::chrono::steady_clock::now();
    return true;
}

bool RoomDirectory::start(std::string& error) {
    RedisClient::Reply serial;
    // INCR is atomic, so two lobbies starting together still get different numbers; a missing
    // counter starts at 1.
    if (!_redis.command({"INCR", kLobbySerialKey}, serial, error)) return false;
    _lobbySerial = serial.integer;
    if (!refresh(error)) return false;
    Log::info("registry: %zu room server(s) at Redis %s", servers().size(), _redis.address().c_str());
    _reading.start();
    return true;
}

void RoomDirectory::dropStale() {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto stale = std::chrono::seconds(RoomRegistration::kExpirySeconds);
    // By this age a record read back then has expired unless it was renewed since. A read 2 s old
    // still counts, so a short outage changes nothing, and testing for an empty view keeps the
    // warning to one per outage.
    if (!_servers.empty() && std::chrono::steady_clock::now() - _lastRead > stale) {
        Log::warn("registry: no answer for %d s; sending no players until it answers", RoomRegistration::kExpirySeconds);
        _servers.clear();
    }
}

void RoomDirectory::stop() { _reading.stop(); }

std::optional<RoomServerRecord> RoomDirectory::pick(int roomType) {
    std::lock_guard<std::mutex> lock(_mutex);
    const int64_t now = ServerClock::wallMs();
    const RoomServerRecord* best = nullptr;
    int bestLoad = 0;
    for (const RoomServerRecord& r : _servers) {
        if (!r.serves(roomType)) continue;
        // Also creates an empty history for a server not seen before.
        std::deque<int64_t>& sent = _sent[r.key()];
        while (!sent.empty() && now - sent.front() > kSentKeptMs) sent.pop_front();
        // Both times are wall clock because they may come from different machines. With a load of
        // 10 counted at 5000 and players sent at 4900, 5000 and 5200, only the last is later than
        // the count, so the load is taken as 11.
        const auto since = std::upper_bound(sent.begin(), sent.end(), r.loadAtMs);
        const int load = r.load + static_cast<int>(sent.end() - since);
        // On a tie the server listed first stays.
        if (!best || load < bestLoad) {
            best = &r;
            bestLoad = load;
        }
    }
    if (!best) return std::nullopt;
    // Noted under the same lock as the choice, so the next pick already counts this player.
    _sent[best->key()].push_back(now);
    // best points into _servers, so the record is copied out while the lock is still held.
    return *best;
}

std::vector<RoomServerRecord> RoomDirectory::servers() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _servers;
}
