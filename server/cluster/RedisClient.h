// One blocking connection to Redis (Debian's hiredis), for the threads of the cluster classes: never used
// on the io thread, so a slow or lost Redis delays a registration, never a tick. A command on a broken
// connection connects again first; every wait has a limit, so a Redis that stops answering is an error,
// not a hang.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct redisContext;

class RedisClient {
public:
    // A reply reduced to what the callers read: a status or string, an integer, nil, or an array of them.
    struct Reply {
        enum class Type { Nil, Integer, String, Status, Array };
        Type type = Type::Nil;
        long long integer = 0;
        std::string text;
        std::vector<Reply> elements;
    };

    static constexpr std::chrono::milliseconds kTimeout{1000};

    RedisClient(std::string host, uint16_t port);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // False with the reason in error when Redis cannot be reached.
    bool connect(std::string& error);
    // One command, its arguments binary-safe. False with the reason in error on a lost connection or an
    // error reply (the connection is dropped, and the next command connects again).
    bool command(const std::vector<std::string>& args, Reply& reply, std::string& error);

    // For a subscriber: sends a command without waiting for its reply.
    bool send(const std::vector<std::string>& args, std::string& error);
    // The next message pushed to a subscriber; false on timeout (error empty) or a lost connection.
    bool receive(Reply& reply, std::chrono::milliseconds patience, std::string& error);

    const std::string& address() const { return _address; }

private:
    void drop();

    std::string _host;
    uint16_t _port;
    std::string _address;  // host:port, for log lines
    redisContext* _context = nullptr;
};
