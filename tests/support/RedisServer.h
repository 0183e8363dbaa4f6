// A throw-away Redis for the tests: Debian's redis-server in the foreground, its working directory and log
// in a directory of its own, nothing saved (--save "", no append-only file), on a free loopback port, or
// at a given address inside a network namespace. Stopped (and its directory removed) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace testsupport {

class RedisServer {
public:
    static constexpr const char* kProgram = "/usr/bin/redis-server";

    // On 127.0.0.1, at a port free when start() runs.
    RedisServer() = default;
    // Run through launcher (say {"ip", "netns", "exec", NAME}) and listening on bindAddress:port.
    RedisServer(std::vector<std::string> launcher, std::string bindAddress, int port);
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Starts it and waits until its log says it accepts connections; false (with a test failure) when not.
    // After stop() it starts again on the same port, empty.
    bool start();
    void stop();
    bool running() const { return _pid > 0; }

    const std::string& host() const { return _bind; }
    int port() const { return _port; }
    // HOST:PORT, as snake-server's --redis takes it.
    std::string address() const { return _bind + ":" + std::to_string(_port); }

private:
    std::string log() const;

    std::vector<std::string> _launcher;
    std::string _bind = "127.0.0.1";
    int _port = 0;
    TempDir _dir{"snake-redis"};
    pid_t _pid = -1;
};

}  // namespace testsupport
