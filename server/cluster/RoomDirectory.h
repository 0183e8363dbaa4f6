// The lobby's view of the registry: every live room server's record, read again every kRefreshEvery by a
// thread of its own, so that the io thread picks a room server from memory and never waits on Redis.
// A server whose key expired drops out at the next read; when Redis cannot be read for longer than a
// registration lives, the view is emptied rather than kept sending players to servers nobody vouches for.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cluster/PeriodicTask.h"
#include "cluster/RedisClient.h"
#include "cluster/RoomServerRecord.h"

class RoomDirectory {
public:
    static constexpr std::chrono::milliseconds kRefreshEvery{500};

    RoomDirectory(const std::string& redisHost, uint16_t redisPort,
                  std::chrono::milliseconds refreshEvery = kRefreshEvery);
    ~RoomDirectory();

    // Key of the counter that numbers lobby processes.
    static constexpr const char* kLobbySerialKey = "snake:lobby-serial";

    // Draws this lobby's serial, reads the registry once, then keeps reading; false with the reason when
    // Redis cannot be reached.
    bool start(std::string& error);
    // A number no other lobby of this Redis drew (from start() on): it keeps the ids of sport rooms,
    // which a lobby picks, apart between lobbies.
    long long lobbySerial() const { return _lobbySerial; }
    void stop();

    // How long a player sent to a server is remembered at most: a record's load is up to a load report,
    // a renewal and a read old (2 s).
    static constexpr int64_t kSentKeptMs = 3000;

    // The live room server serving roomType with the fewest players: its record's load plus the players
    // sent to it after that load was counted (so a burst of logins spreads evenly instead of piling onto
    // the server whose record is oldest); that count goes up by one. Nothing when no live server serves
    // the type.
    std::optional<RoomServerRecord> pick(int roomType);
    std::vector<RoomServerRecord> servers() const;

private:
    bool refresh(std::string& error);
    // After a failed read: the view is emptied once the last good read is older than a registration lives.
    void dropStale();

    RedisClient _redis;
    long long _lobbySerial = 0;
    mutable std::mutex _mutex;  // guards _servers, _sent
    std::vector<RoomServerRecord> _servers;
    std::map<std::string, std::deque<int64_t>> _sent;  // by key: when (wall-clock ms), oldest first
    std::chrono::steady_clock::time_point _lastRead;
    PeriodicTask _reading;
};
