// Servers for the tests: the library in-process on a thread of its own (InProcessServer), or the built
// snake-server program as a child process (ServerProcess), both on loopback ports picked by the system.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GameServer.h"
#include "ServerOptions.h"
#include "TestClient.h"

namespace servertest {

// Options every test starts from: loopback, free ports, quiet log, no robots unless asked for.
ServerOptions testOptions(const std::string& dataDir);

class InProcessServer {
public:
    explicit InProcessServer(const ServerOptions& options);
    ~InProcessServer();

    bool started() const { return _started; }
    uint16_t lobbyPort() const { return _server->lobbyPort(); }
    uint16_t roomPort() const { return _server->roomPort(); }
    uint16_t httpPort() const { return _server->httpPort(); }
    // Runs fn on the server's io thread and waits for it (for arranging scenes through debug calls).
    void onIoThread(const std::function<void(GameServer&)>& fn);
    void stop();

private:
    std::unique_ptr<GameServer> _server;
    std::thread _thread;
    bool _started = false;
};

class ServerProcess {
public:
    // Starts build/server/snake-server with args and reads its ports line; its log goes to logPath when
    // one is given. A launcher runs it (say {"ip", "netns", "exec", NAME}: in a test host's namespace);
    // it must exec the program, so that pid() is the server's.
    explicit ServerProcess(const std::vector<std::string>& args, const std::string& logPath = std::string(),
                           const std::vector<std::string>& launcher = {});
    ~ServerProcess();

    bool started() const { return _lobbyPort != 0 || _roomPort != 0; }
    uint16_t lobbyPort() const { return _lobbyPort; }
    uint16_t roomPort() const { return _roomPort; }
    uint16_t httpPort() const { return _httpPort; }  // 0 unless started with --http-port
    pid_t pid() const { return _pid; }
    // Sends the signal and waits for the process; returns its exit status as waitpid reports it.
    int signalAndWait(int signal);
    // Resident memory of the process in KiB, from /proc.
    long residentKiB() const;

    static std::string programPath();

private:
    pid_t _pid = -1;
    uint16_t _lobbyPort = 0;
    uint16_t _roomPort = 0;
    uint16_t _httpPort = 0;
};

// A client logged in as a new guest on the lobby; its user id and credential.
struct Guest {
    int32_t userId = 0;
    std::string password;
};
bool loginGuest(TestClient& lobby, Guest& out);

}  // namespace servertest
