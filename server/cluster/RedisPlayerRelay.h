// The relay of a lobby among several: its own players through a LocalPlayerRelay, the players of the other
// lobbies through Redis. Each lobby keeps the set of its players under snake:online:<lobby serial>,
// rewritten every kRefreshEvery with an expiry of kExpirySeconds (a lobby that dies drops out by itself),
// and reads the other lobbies' sets in the same round; a message for a player of another lobby is
// published on that lobby's channel, snake:lobby:<serial>, whose subscriber hands it to its own relay on
// its io thread. Redis is only ever talked to from the relay's two threads: the io thread answers
// isOnline from memory and queues what it sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <asio.hpp>

#include "cluster/RedisClient.h"
#include "lobby/LocalPlayerRelay.h"

class RedisPlayerRelay : public PlayerRelay {
public:
    static constexpr std::chrono::milliseconds kRefreshEvery{500};
    static constexpr int kExpirySeconds = 3;
    static constexpr const char* kOnlinePrefix = "snake:online:";
    static constexpr const char* kChannelPrefix = "snake:lobby:";

    using PlayerRelay::deliver;

    // lobbySerial: this lobby's number among the lobbies of this Redis (RoomDirectory::lobbySerial).
    RedisPlayerRelay(asio::io_context& io, const std::string& redisHost, uint16_t redisPort, long long lobbySerial);
    ~RedisPlayerRelay() override;

    // Subscribes to this lobby's channel and starts both threads; false with the reason when Redis
    // cannot be reached.
    bool start(std::string& error);
    void stop();

    void attach(int32_t userId, const std::shared_ptr<Connection>& conn) override;
    void detach(int32_t userId, const std::shared_ptr<Connection>& conn) override;
    bool isOnline(int32_t userId) const override;
    bool deliver(int32_t userId, uint16_t cmdId, const std::string& payload) override;

    // A message of another lobby's for a player, as it travels: user id and command id, then the payload.
    static std::string encode(int32_t userId, uint16_t cmdId, const std::string& payload);
    static bool decode(const std::string& message, int32_t& userId, uint16_t& cmdId, std::string& payload);

private:
    struct Outgoing {
        long long lobby;
        std::string message;
    };

    void runPublisher();
    void runSubscriber();
    // One round of the publisher: this lobby's set written, the others' read.
    bool refresh(std::string& error);

    asio::io_context& _io;
    std::string _redisHost;
    uint16_t _redisPort;
    long long _lobbySerial;
    LocalPlayerRelay _local;  // io thread only

    mutable std::mutex _mutex;  // guards everything below
    std::condition_variable _wake;
    bool _stopping = false;
    std::set<int32_t> _mine;                      // this lobby's players, as the publisher writes them
    std::map<int32_t, long long> _elsewhere;      // players of other lobbies -> their lobby
    std::deque<Outgoing> _outgoing;

    RedisClient _publisher;
    RedisClient _subscriber;
    std::thread _publisherThread;
    std::thread _subscriberThread;
};
