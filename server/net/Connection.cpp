#include "Connection.h"

#include <google/protobuf/message.h>

#include "Log.h"
#include "net/codec/FrameWriter.h"
#include "net/codec/GameMessage.h"

Connection::Connection(asio::ip::tcp::socket socket, ConnectionHandler& handler, const ConnectionLimits& limits,
                       uint64_t id)
    : _socket(std::move(socket)),
      _handler(handler),
      _limits(limits),
      _id(id),
      _frameTimer(_socket.get_executor()),
      _sessionTimer(_socket.get_executor()) {
    asio::error_code ec;
    const auto endpoint = _socket.remote_endpoint(ec);
    _peerAddress = ec ? std::string("?") : endpoint.address().to_string();
    _peer = ec ? _peerAddress : _peerAddress + ":" + std::to_string(endpoint.port());
    _socket.set_option(asio::ip::tcp::no_delay(true), ec);
}

Connection::~Connection() = default;

void Connection::start() {
    auto self = shared_from_this();
    _sessionTimer.expires_after(_limits.sessionTimeLimit);
    _sessionTimer.async_wait([self](const asio::error_code& error) {
        if (!error && !self->_sessionStarted) self->close("no session in time");
    });
    readMore();
}

void Connection::markSessionStarted() {
    _sessionStarted = true;
    _sessionTimer.cancel();
}

void Connection::readMore() {
    auto self = shared_from_this();
    _socket.async_read_some(asio::buffer(_readChunk), [self](const asio::error_code& error, size_t bytes) {
        self->onRead(error, bytes);
    });
}

void Connection::onRead(const asio::error_code& error, size_t bytes) {
    if (!_open) return;
    if (error) {
        close(error == asio::error::eof ? "peer closed" : "read failed");
        return;
    }
    if (!_received.append(_readChunk, static_cast<int>(bytes))) {
        close("out of memory for received bytes");
        return;
    }
    const uint64_t before = _framesDecoded;
    if (!drainFrames()) return;
    if (!_open) return;
    armFrameTimer(_framesDecoded != before);
    readMore();
}

bool Connection::drainFrames() {
    auto self = shared_from_this();  // a handler may drop the server's last reference
    while (_open) {
        if (_received.getLength() < FrameHeader::kSize) return true;
        const FrameHeader header = FrameHeader::read(_received.getData());
        const int result = _decoder.decode(&_received);
        if (result == SocketMsgDecoder::kNeedMoreData) return true;
        if (result == SocketMsgDecoder::kStreamBroken) {
            Log::warn("connection %llu (%s): frame length %d out of range", (unsigned long long)_id, _peer.c_str(),
                      header.length);
            close("broken stream");
            return false;
        }
        ++_framesDecoded;
        std::unique_ptr<GameMessage> frame(static_cast<GameMessage*>(_decoder.popMsg()));
        const google::protobuf::Message* msg = frame ? frame->getMsg(0) : nullptr;
        if (!msg) {
            // An unknown id or a payload that is not its message: no client of ours sends either.
            Log::warn("connection %llu (%s): unreadable frame, command %u", (unsigned long long)_id, _peer.c_str(),
                      unsigned(header.cmdId));
            close("unreadable frame");
            return false;
        }
        _handler.onMessage(self, header, *msg);
    }
    return false;
}

void Connection::armFrameTimer(bool frameCompleted) {
    if (_received.isEmpty()) {
        if (_frameTimerArmed) {
            _frameTimerArmed = false;
            _frameTimer.cancel();
        }
        return;
    }
    // The limit counts from the read that began the waiting frame: later bytes of the same frame do not
    // extend it, a completed frame starts it again for the next one.
    if (_frameTimerArmed && !frameCompleted) return;
    _frameTimerArmed = true;
    // An expiry already queued when the timer is set again must not count: only the latest arming does.
    const uint64_t arming = ++_frameTimerArming;
    auto self = shared_from_this();
    _frameTimer.expires_after(_limits.frameTimeLimit);
    _frameTimer.async_wait([self, arming](const asio::error_code& error) {
        if (error || !self->_frameTimerArmed || arming != self->_frameTimerArming) return;
        self->close("frame not completed in time");
    });
}

bool Connection::send(uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    if (!_open) return false;
    std::string frame;
    if (FrameWriter::write(cmdId, 0, msg, frame) < 0) {
        Log::error("command %u could not be framed", unsigned(cmdId));
        return false;
    }
    return sendFrame(frame);
}

bool Connection::sendFrame(const std::string& frame) {
    if (!_open) return false;
    if (queuedSendBytes() + frame.size() > _limits.maxQueuedSendBytes) {
        close("send queue full (slow reader)");
        return false;
    }
    _pending += frame;
    // Written once the current handler is done: everything a tick sends to this connection (moves, food,
    // eats, deaths) leaves in one write instead of one system call per message.
    if (!_writeInFlight && !_flushPosted) {
        _flushPosted = true;
        auto self = shared_from_this();
        asio::post(_socket.get_executor(), [self] {
            self->_flushPosted = false;
            if (!self->_writeInFlight) self->writeMore();
        });
    }
    return true;
}

void Connection::writeMore() {
    if (_pending.empty() || !_open) {
        _writeInFlight = false;
        return;
    }
    _writeInFlight = true;
    _writing.clear();
    _writing.swap(_pending);
    auto self = shared_from_this();
    asio::async_write(_socket, asio::buffer(_writing), [self](const asio::error_code& error, size_t) {
        if (error) {
            self->_writeInFlight = false;
            self->close("write failed");
            return;
        }
        self->writeMore();
    });
}

void Connection::close(const char* reason) {
    if (!_open) return;
    _open = false;
    Log::debug("connection %llu (%s) closed: %s", (unsigned long long)_id, _peer.c_str(), reason);
    asio::error_code ec;
    _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    _socket.close(ec);
    _frameTimer.cancel();
    _sessionTimer.cancel();
    _pending.clear();
    // Posted, so that a server closing a connection in the middle of a loop over its members never sees
    // the member list change under it.
    auto self = shared_from_this();
    asio::post(_socket.get_executor(), [self] { self->_handler.onClosed(self); });
}
