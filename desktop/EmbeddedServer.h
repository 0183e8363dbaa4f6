// A game server of our own for a player who has none: `snake-server` started as a child process listening on
// loopback only, on ports the kernel picks, with its accounts in the game's data directory. It is stopped
// when this object goes, and it ends by itself when the game does, even if the game crashes (the child asks
// the kernel for a signal on its parent's death).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace desktop {

class EmbeddedServer {
public:
    static constexpr const char* kProgramName = "snake-server";
    static constexpr const char* kLoopback = "127.0.0.1";
    static constexpr const char* kLogFile = "snake-server.log";
    // How long the server may take to print its ports.
    static constexpr int kStartTimeoutMs = 10000;
    // How long a stop waits for the server to end before it is killed.
    static constexpr int kStopTimeoutMs = 3000;

    EmbeddedServer() = default;
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // The server program: beside the running program, in the build tree's server folder next to it, or on
    // the PATH; empty when none is found.
    static std::string findProgram();

    // Starts the program with its data (and its log) in dataDir and waits for its ports; false with the
    // reason in error, and no child left behind.
    bool start(const std::string& program, const std::string& dataDir, std::string& error,
               const std::vector<std::string>& extraArgs = {});
    // Ends the child (SIGTERM, then SIGKILL after kStopTimeoutMs); nothing when none runs.
    void stop();

    bool isRunning() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    int lobbyPort() const { return _lobbyPort; }
    int roomPort() const { return _roomPort; }
    // 0 when the server serves no HTTP.
    int httpPort() const { return _httpPort; }

    // Whether something accepts TCP connections at host:port within timeoutMs.
    static bool isAnswering(const std::string& host, int port, int timeoutMs);

private:
    pid_t _pid = -1;
    int _lobbyPort = 0;
    int _roomPort = 0;
    int _httpPort = 0;
};

}  // namespace desktop
