// One client connection of the lobby or a room server: frames in through the game's decoder, frames out
// through a bounded send queue. Every limit here exists so that one peer can cost the server only its own
// session: a peer that sends garbage, stalls in the middle of a frame or stops reading is closed alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <asio.hpp>

#include "net/codec/FrameHeader.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SocketBuffer.h"

namespace google {
namespace protobuf {
class Message;
class MessageLite;
}  // namespace protobuf
}  // namespace google

class Connection;

// The server behind a listener. Called on the io thread only.
class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    // One well-formed frame with its parsed message (registered id, payload parsed, required fields set).
    virtual void onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                           const google::protobuf::Message& msg) = 0;
    // After the connection closed for any reason; called once, never from inside a send or close call.
    virtual void onClosed(const std::shared_ptr<Connection>& conn) = 0;
};

struct ConnectionLimits {
    // Bytes a connection may have queued for sending. A reader that falls this far behind is dropped:
    // what it would receive is stale by then anyway (a second of moves is well below this).
    size_t maxQueuedSendBytes = 2u << 20;
    // How long a frame may stay half received. Real frames arrive within one round trip.
    std::chrono::milliseconds frameTimeLimit{5000};
    // How long a new connection may stay without a session (login on the lobby, entering on a room server).
    std::chrono::milliseconds sessionTimeLimit{30000};
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::ip::tcp::socket socket, ConnectionHandler& handler, const ConnectionLimits& limits, uint64_t id);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start();

    // Frames one message (header user id 0) and queues it. False when it could not be framed or the
    // connection is closed or was closed now because its queue overflowed.
    bool send(uint16_t cmdId, const google::protobuf::MessageLite& msg);
    // Queues a frame already built (a broadcast serialised once for many receivers).
    bool sendFrame(const std::string& frame);
    // Closes at once; reason goes to the log. Safe to call repeatedly and from handlers.
    void close(const char* reason);

    bool isOpen() const { return _open; }
    uint64_t id() const { return _id; }
    const std::string& peer() const { return _peer; }
    const std::string& peerAddress() const { return _peerAddress; }
    size_t queuedSendBytes() const { return _pending.size() + _writing.size(); }

    // The session has begun (logged in, entered a room): the session time limit no longer applies.
    void markSessionStarted();

    // The user id of the session (the identity every later frame is checked against); -1 before it.
    int32_t userId = -1;

private:
    void readMore();
    void onRead(const asio::error_code& error, size_t bytes);
    // Cuts and dispatches every complete frame; false when the stream broke the rules.
    bool drainFrames();
    void writeMore();
    void armFrameTimer(bool frameCompleted);

    asio::ip::tcp::socket _socket;
    ConnectionHandler& _handler;
    ConnectionLimits _limits;
    uint64_t _id;
    std::string _peer;         // address and port, for the log
    std::string _peerAddress;  // address only
    bool _open = true;
    bool _sessionStarted = false;

    SocketBuffer _received;
    GameMsgDecoder _decoder;
    char _readChunk[16384];

    std::string _pending;  // frames queued while a write is in flight
    std::string _writing;  // the frames of the write in flight
    bool _writeInFlight = false;
    bool _flushPosted = false;  // a write of _pending is already scheduled

    asio::steady_timer _frameTimer;   // runs while a frame is half received
    bool _frameTimerArmed = false;
    uint64_t _frameTimerArming = 0;
    uint64_t _framesDecoded = 0;
    asio::steady_timer _sessionTimer;
};
