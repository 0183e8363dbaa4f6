/*
 * Accepts TCP connections one at a time: open() starts a chain in which each finished accept hands
 * its socket to a new Connection and asks for the next, until close() ends it. The handlers hold a
 * bare pointer to the listener, so it must outlive them.
 */
#include "net/Listener.h"

#include <memory>

#include "Log.h"

namespace {
// A pause after an accept error such as running out of file descriptors, so the loop does not spin.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);
}  // namespace

Listener::Listener(asio::io_context& io, ConnectionHandler& handler, const ConnectionLimits& limits)
    : _io(io), _handler(handler), _limits(limits), _acceptor(io), _retryTimer(io) {}

bool Listener::open(const std::string& address, uint16_t port, std::string& error) {
    asio::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "bad listen address '" + address + "'";
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(ip, port);
    _acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec still holds the first failure below.
    if (!ec) _acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) _acceptor.bind(endpoint, ec);
    if (!ec) _acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        // Built before the close, which overwrites ec.
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        _acceptor.close(ec);
        return false;
    }
    // Read back from the socket, because port 0 lets the system choose one.
    _port = _acceptor.local_endpoint(ec).port();
    acceptNext();
    return true;
}

void Listener::close() {
    asio::error_code ec;
    _acceptor.close(ec);
    _retryTimer.cancel();
}

void Listener::acceptNext() {
    _acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        // An accept that finished just before close() arrives without an error, so the acceptor's
        // state is tested too.
        if (error == asio::error::operation_aborted || !_acceptor.is_open()) return;
        if (error) {
            Log::warn("accept failed: %s", error.message().c_str());
            _retryTimer.expires_after(kAcceptRetryDelay);
            _retryTimer.async_wait([this](const asio::error_code& e) {
                if (!e) acceptNext();
            });
            return;
        }
        auto conn = std::make_shared<Connection>(std::move(socket), _handler, _limits, _nextId++);
        // The handlers started here share ownership of the connection; the listener keeps no
        // reference.
        conn->start();
        acceptNext();
    });
}
