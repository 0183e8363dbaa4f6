// A plain blocking TCP server on 127.0.0.1 with a port the kernel picks, for driving the transport from
// the other end of a real connection.
#pragma once

#include <string>
#include <vector>

// Helpers of the networking tests.
namespace nettest {

class LoopbackServer {
public:
    // Bound to its port but never listening: the kernel refuses every connect to it, and holding the port
    // keeps anyone else from listening there while the test runs.
    static constexpr int kRefuseConnections = -1;

    // backlog >= 0 listens with that backlog; kRefuseConnections only binds.
    explicit LoopbackServer(int backlog = 8);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Whether the port is held (bound, and listening unless built with kRefuseConnections).
    bool isListening() const { return _listenFd >= 0; }
    int port() const { return _port; }
    // The next accepted connection, or -1 when none arrives in time. The server closes it on destruction
    // unless closePeer was called.
    int acceptOne(double timeoutSeconds = 5.0);
    // Makes further connects hang in the handshake: fills the (zero-length) accept queue with
    // connections nobody accepts, so the kernel drops every later connection request.
    void fillBacklog();
    void closePeer(int fd, bool reset = false);

    static bool sendAll(int fd, const std::string& bytes);
    // Reads until n bytes arrived, the peer closed or the time ran out; returns what arrived.
    static std::string readUpTo(int fd, size_t n, double timeoutSeconds);

private:
    int _listenFd = -1;
    int _port = 0;
    std::vector<int> _peers;
    std::vector<int> _fillers;
};

}  // namespace nettest
