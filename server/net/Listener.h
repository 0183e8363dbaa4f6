// Accepts the connections of one server (lobby or room) and starts each with that server as its handler.
#pragma once

#include <cstdint>
#include <string>

#include <asio.hpp>

#include "net/Connection.h"

class Listener {
public:
    Listener(asio::io_context& io, ConnectionHandler& handler, const ConnectionLimits& limits);

    // Binds and listens; port 0 picks a free port. False, with the reason in error, when that fails.
    bool open(const std::string& address, uint16_t port, std::string& error);
    void close();
    uint16_t port() const { return _port; }

private:
    void acceptNext();

    asio::io_context& _io;
    ConnectionHandler& _handler;
    ConnectionLimits _limits;
    asio::ip::tcp::acceptor _acceptor;
    asio::steady_timer _retryTimer;  // after running out of descriptors, accepting pauses briefly
    uint16_t _port = 0;
    uint64_t _nextId = 1;
};
