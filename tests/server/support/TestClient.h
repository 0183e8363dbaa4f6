// A small blocking client of the game's frames for the server tests: it writes frames with the game's
// FrameWriter and cuts replies with the game's GameMsgDecoder, on a plain loopback socket. Waiting has a
// generous limit only so that a broken server fails a test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "TempDir.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SocketBuffer.h"

namespace servertest {

// How long a test waits for something the server should send before it calls the case failed.
constexpr std::chrono::milliseconds kPatience{10000};

struct Received {
    uint16_t cmdId = 0;
    std::shared_ptr<google::protobuf::Message> msg;  // null when the frame did not parse

    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(msg.get());
    }
};

class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // To 127.0.0.1, or to the IPv4 address given; the socket lives in the calling thread's network namespace.
    bool connect(uint16_t port, const std::string& host = "127.0.0.1");
    void close();
    bool isConnected() const { return _fd >= 0; }

    // The user id written into frame headers (what the client knows of itself).
    int32_t headerUserId = -1;

    bool send(uint16_t cmdId, const google::protobuf::MessageLite& msg);
    bool send(uint16_t cmdId, const google::protobuf::MessageLite& msg, int32_t headerId);
    bool sendRaw(const std::string& bytes);

    // The next frame; false when none came in time or the connection closed.
    bool next(Received& out, std::chrono::milliseconds patience = kPatience);
    // Skips frames until one of cmdId arrives; false when none did in time or the connection closed.
    bool waitFor(uint16_t cmdId, Received& out, std::chrono::milliseconds patience = kPatience);
    // True when the server closed the connection within patience (frames before the close are dropped).
    bool waitForClose(std::chrono::milliseconds patience = kPatience);
    // Every frame that arrives within the window, without blocking past it.
    std::vector<Received> drain(std::chrono::milliseconds window);

    // Login helpers: ReqPresence ACT_GAME_IN with the given id and credential; fills the login reply.
    bool login(int32_t userId, const std::string& password, Received& reply);

private:
    // Reads what is there (waiting up to the deadline); false on close or when nothing came in time.
    bool fill(std::chrono::steady_clock::time_point deadline);

    int _fd = -1;
    SocketBuffer _buffer;
    GameMsgDecoder _decoder;
};

// The harness's scratch directories.
using testsupport::TempDir;

}  // namespace servertest
