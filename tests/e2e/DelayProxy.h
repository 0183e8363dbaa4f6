// A TCP relay on loopback that holds every chunk of bytes for a random time in a range before passing it on,
// in both directions, keeping each direction's order (a chunk never overtakes the one before it). It stands
// in for a slow network between the game and the room server, and can cut the connection like a lost one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace e2e {

class DelayProxy {
public:
    // Listens on listenHost:listenPort and relays each accepted connection to targetHost:targetPort.
    DelayProxy(const std::string& listenHost, int listenPort, const std::string& targetHost, int targetPort,
               int minDelayMs, int maxDelayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    bool isListening() const { return _listenFd >= 0; }
    // Closes the relayed connections at once, both ends; new connections are refused from then on.
    void cut();
    int64_t relayedBytes() const { return _relayed.load(); }

private:
    void run();

    int _listenFd = -1;
    std::string _targetHost;
    int _targetPort;
    int _minDelayMs;
    int _maxDelayMs;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _cut{false};
    std::atomic<int64_t> _relayed{0};
    std::thread _thread;
};

}  // namespace e2e
