/*
 * Delivers messages to players wherever they are connected. deliver() hands a message to the local
 * relay, or looks up the player's lobby in _elsewhere and queues it; the publisher thread sends
 * the queue and, between batches, runs refresh() to exchange the sets of online players. The
 * subscriber thread decodes what other lobbies publish here and posts it to the io thread, the one
 * that may touch _local. The threads share state under _mutex, which is not held during a Redis
 * call, so the io thread does not wait on the network.
 */
#include "cluster/RedisPlayerRelay.h"

#include "Log.h"

namespace {
constexpr size_t kHeaderBytes = 4 + 2;
// The subscriber looks at _stopping between waits of this length, so while subscribed it notices a
// stop within about 200 ms.
constexpr std::chrono::milliseconds kSubscriberTurn{200};
// A queue that a Redis outage lets grow is cut here: what is dropped is what the lost connection would
// have lost anyway.
constexpr size_t kMaxOutgoing = 10000;
}  // namespace

RedisPlayerRelay::RedisPlayerRelay(asio::io_context& io, const std::string& redisHost, uint16_t redisPort,
                                   long long lobbySerial)
    : _io(io),
      _redisHost(redisHost),
      _redisPort(redisPort),
      _lobbySerial(lobbySerial),
      _publisher(redisHost, redisPort),
      _subscriber(redisHost, redisPort) {}

RedisPlayerRelay::~RedisPlayerRelay() { stop(); }

std::string RedisPlayerRelay::encode(int32_t userId, uint16_t cmdId, const std::string& payload) {
    std::string out(kHeaderBytes, '\0');
    // Lowest byte first, by shifts, so the layout does not depend on the machine. User 258 with
    // command 5 becomes the bytes 2 1 0 0 5 0, then the payload.
    for (int i = 0; i < 4; ++i) out[size_t(i)] = static_cast<char>((static_cast<uint32_t>(userId) >> (8 * i)) & 0xFF);
    out[4] = static_cast<char>(cmdId & 0xFF);
    out[5] = static_cast<char>(cmdId >> 8);
    return out + payload;
}

bool RedisPlayerRelay::decode(const std::string& message, int32_t& userId, uint16_t& cmdId, std::string& payload) {
    // Exactly six bytes is a valid message with an empty payload.
    if (message.size() < kHeaderBytes) return false;
    uint32_t id = 0;
    // Through unsigned char, because a byte of 0x80 or more in a signed char would be extended
    // with ones and spoil the higher bytes of the id.
    for (int i = 0; i < 4; ++i) id |= uint32_t(static_cast<unsigned char>(message[size_t(i)])) << (8 * i);
    userId = static_cast<int32_t>(id);
    cmdId = static_cast<uint16_t>(static_cast<unsigned char>(message[4]) | (static_cast<unsigned char>(message[5]) << 8));
    payload = message.substr(kHeaderBytes);
    return true;
}

bool RedisPlayerRelay::start(std::string& error) {
    // Subscribed before refresh() writes this lobby's set, so that no lobby sends to players found
    // in it while nobody listens on the channel. Neither thread exists yet, so both clients can be
    // used from here.
    if (!_subscriber.send({"SUBSCRIBE", kChannelPrefix + std::to_string(_lobbySerial)}, error)) return false;
    RedisClient::Reply confirmed;
    // The first thing to arrive is the confirmation of the subscription, not a player's message.
    if (!_subscriber.receive(confirmed, RedisClient::kTimeout, error)) {
        if (error.empty()) error = "Redis at " + _subscriber.address() + ": no answer to SUBSCRIBE";
        return false;
    }
    if (!refresh(error)) return false;
    Log::info("relay: lobby %lld reaches the players of the other lobbies through Redis %s", _lobbySerial,
              _publisher.address().c_str());
    _publisherThread = std::thread([this] { runPublisher(); });
    _subscriberThread = std::thread([this] { runSubscriber(); });
    return true;
}

void RedisPlayerRelay::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Makes a second call harmless, such as the destructor's after an explicit stop().
        if (_stopping) return;
        _stopping = true;
    }
    _wake.notify_all();
    if (!_publisherThread.joinable()) return;  // never started
    // The publisher must have ended before the DEL below: another round of it would write the set
    // again, and _publisher is not for two threads at once.
    _publisherThread.join();
    _subscriberThread.join();
    // The other lobbies see this one's players go at their next read, not at the expiry.
    RedisClient::Reply reply;
    std::string error;
    if (!_publisher.command({"DEL", kOnlinePrefix + std::to_string(_lobbySerial)}, reply, error)) {
        Log::warn("relay: could not remove this lobby's players (%s); they expire by themselves", error.c_str());
    }
}

bool RedisPlayerRelay::refresh(std::string& error) {
    std::vector<std::string> add;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied under the lock, so that attach() and detach() need not wait for the commands that
        // follow.
        for (int32_t id : _mine) add.push_back(std::to_string(id));
    }
    const std::string key = kOnlinePrefix + std::to_string(_lobbySerial);
    RedisClient::Reply reply;
    // SADD needs at least one member, so a lobby without players has no key at all.
    if (add.empty()) {
        if (!_publisher.command({"DEL", key}, reply, error)) return false;
    } else {
        // Written aside and renamed, so that a reader never sees the set half written.
        const std::string staging = key + ":next";
        std::vector<std::string> sadd{"SADD", staging};
        sadd.insert(sadd.end(), add.begin(), add.end());
        // The DEL clears members left by a round that failed before its RENAME. The expiry is set
        // on the staging key because RENAME carries it over to the real one.
        if (!_publisher.command({"DEL", staging}, reply, error) || !_publisher.command(sadd, reply, error) ||
            !_publisher.command({"EXPIRE", staging, std::to_string(kExpirySeconds)}, reply, error) ||
            !_publisher.command({"RENAME", staging, key}, reply, error)) {
            return false;
        }
    }

    // Filled aside and swapped in at the end: a round that fails halfway leaves the map of the
    // last good one in place.
    std::map<int32_t, long long> elsewhere;
    std::string cursor = "0";
    do {
        if (!_publisher.command({"SCAN", cursor, "MATCH", std::string(kOnlinePrefix) + "*", "COUNT", "1000"}, reply,
                                error)) {
            return false;
        }
        if (reply.type != RedisClient::Reply::Type::Array || reply.elements.size() != 2) {
            error = "unexpected SCAN reply";
            return false;
        }
        // A page may be empty while the scan is still under way; only a returned cursor of 0 ends
        // it. A key reported twice just assigns the same entries again.
        cursor = reply.elements[0].text;
        const std::vector<RedisClient::Reply> keys = reply.elements[1].elements;
        for (const RedisClient::Reply& k : keys) {
            const std::string suffix = k.text.substr(std::char_traits<char>::length(kOnlinePrefix));
            char* end = nullptr;
            // For snake:online:7 the suffix is 7 and parses to its end; for snake:online:7:next
            // parsing stops at the colon, so *end is not zero and the key is skipped.
            const long long lobby = std::strtoll(suffix.c_str(), &end, 10);
            if (suffix.empty() || *end || lobby == _lobbySerial) continue;  // a staging set, or ours
            RedisClient::Reply members;
            if (!_publisher.command({"SMEMBERS", k.text}, members, error)) return false;
            for (const RedisClient::Reply& m : members.elements) {
                const long id = std::strtol(m.text.c_str(), &end, 10);
                // A player found in two sets, as may happen while moving between lobbies, is kept
                // under the one read last.
                if (!m.text.empty() && !*end) elsewhere[static_cast<int32_t>(id)] = lobby;
            }
        }
    } while (cursor != "0");
    std::lock_guard<std::mutex> lock(_mutex);
    _elsewhere = std::move(elsewhere);
    return true;
}

void RedisPlayerRelay::runPublisher() {
    bool failing = false;
    // Already due, so the first round refreshes without waiting.
    auto nextRefresh = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        _wake.wait_until(lock, nextRefresh, [this] { return _stopping || !_outgoing.empty(); });
        if (_stopping) break;
        std::deque<Outgoing> sending;
        // Takes the whole queue at once, leaving deliver() free to add to an empty one while these
        // are sent. Messages taken here are not put back when PUBLISH fails.
        sending.swap(_outgoing);
        lock.unlock();
        std::string error;
        bool ok = true;
        for (const Outgoing& o : sending) {
            RedisClient::Reply reply;
            // The command stands left of && so that it runs even when an earlier message failed;
            // ok still ends up false.
            ok = _publisher.command({"PUBLISH", kChannelPrefix + std::to_string(o.lobby), o.message}, reply, error) && ok;
        }
        if (std::chrono::steady_clock::now() >= nextRefresh) {
            ok = refresh(error) && ok;
            // Counted from the end of the refresh, so a slow Redis spreads the rounds out instead
            // of making them follow without a pause.
            nextRefresh = std::chrono::steady_clock::now() + kRefreshEvery;
        }
        if (!ok && !failing) Log::warn("relay: Redis failed (%s); retrying", error.c_str());
        if (ok && failing) Log::info("relay: Redis answers again");
        failing = !ok;
        lock.lock();
    }
}

void RedisPlayerRelay::runSubscriber() {
    // start() has already subscribed by the time this thread runs.
    bool subscribed = true;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) return;
        }
        std::string error;
        if (!subscribed) {
            RedisClient::Reply confirmed;
            subscribed = _subscriber.send({"SUBSCRIBE", kChannelPrefix + std::to_string(_lobbySerial)}, error) &&
                         _subscriber.receive(confirmed, RedisClient::kTimeout, error);
            if (!subscribed) {
                // Keeps the loop from spinning when Redis refuses connections at once.
                std::this_thread::sleep_for(kSubscriberTurn);
                continue;
            }
        }
        RedisClient::Reply message;
        if (!_subscriber.receive(message, kSubscriberTurn, error)) {
            if (!error.empty()) {
                Log::warn("relay: subscription lost (%s); subscribing again", error.c_str());
                // The next turn sends SUBSCRIBE again, connecting first if the connection was
                // dropped.
                subscribed = false;
            }
            continue;
        }
        // ["message", channel, data]
        if (message.type != RedisClient::Reply::Type::Array || message.elements.size() != 3 ||
            message.elements[0].text != "message") {
            continue;
        }
        int32_t userId = 0;
        uint16_t cmdId = 0;
        std::string payload;
        if (!decode(message.elements[2].text, userId, cmdId, payload)) continue;
        // _local belongs to the io thread, so delivery is posted there with copies of the values.
        // The handler holds this, so the relay must outlive the handlers still queued.
        asio::post(_io, [this, userId, cmdId, payload] { _local.deliver(userId, cmdId, payload); });
    }
}

void RedisPlayerRelay::attach(int32_t userId, const std::shared_ptr<Connection>& conn) {
    _local.attach(userId, conn);
    std::lock_guard<std::mutex> lock(_mutex);
    // Other lobbies learn of the player in two steps: this lobby's next refresh writes the set,
    // then their own next refresh reads it.
    _mine.insert(userId);
}

void RedisPlayerRelay::detach(int32_t userId, const std::shared_ptr<Connection>& conn) {
    _local.detach(userId, conn);
    if (_local.isOnline(userId)) return;  // a detach of an older connection
    std::lock_guard<std::mutex> lock(_mutex);
    _mine.erase(userId);
}

bool RedisPlayerRelay::isOnline(int32_t userId) const {
    // The local relay is asked first, as it is current, while _elsewhere may still list a player
    // who has just moved here.
    if (_local.isOnline(userId)) return true;
    std::lock_guard<std::mutex> lock(_mutex);
    return _elsewhere.count(userId) != 0;
}

bool RedisPlayerRelay::deliver(int32_t userId, uint16_t cmdId, const std::string& payload) {
    if (_local.isOnline(userId)) return _local.deliver(userId, cmdId, payload);
    std::lock_guard<std::mutex> lock(_mutex);
    auto where = _elsewhere.find(userId);
    // Refused when no other lobby is known to have the player, or when the queue is full.
    if (where == _elsewhere.end() || _outgoing.size() >= kMaxOutgoing) return false;
    _outgoing.push_back(Outgoing{where->second, encode(userId, cmdId, payload)});
    _wake.notify_all();
    // Here true means queued for the other lobby, not received by the player.
    return true;
}
