// The client manager's test bench: a lobby and a room server on loopback that speak real frames, the
// manager reset to a fresh session, a running scene with a chosen tag, and counts of the custom events the
// manager dispatches.
#pragma once

#include <map>
#include <string>

#include "EngineHarness.h"
#include "FrameTestHelpers.h"
#include "LoopbackServer.h"
#include "net/SnakeManager.h"

namespace nettest {

class ClientManagerTest : public testsupport::EngineTest {
protected:
    static constexpr const char* kLoopback = "127.0.0.1";
    static constexpr const char* kChannel = "test-channel";
    static constexpr int kMenuSceneTag = 1;

    void SetUp() override;
    void TearDown() override;

    // Runs an empty scene with this tag.
    void showScene(int tag);
    // Opens the lobby connection to `lobby` and returns the server's end, with onConnect already run.
    int connectLobby();
    // Opens the match connection to `room` and returns the server's end. The clock request and the room
    // entry that every opened match connection sends first are read off and returned.
    int connectMatch(ReceivedFrame* clock = nullptr, ReceivedFrame* entry = nullptr);
    // The server's next accepted connection, running the drain meanwhile (the connect may only be made
    // by a callback); -1 when none came in time.
    static int acceptPumping(LoopbackServer& server, double timeoutSeconds = 5.0);
    // Runs the network drain until fd has bytes to read; false when none came in time.
    static bool waitReadable(int fd, double timeoutSeconds = 5.0);
    // Reads one frame, running the drain meanwhile (the frame may be sent from a callback).
    static bool nextFrame(int fd, ReceivedFrame& frame);
    template <class T>
    static bool nextMessage(int fd, ReceivedFrame& frame, T& message) {
        return nextFrame(fd, frame) && message.ParseFromString(frame.payload);
    }
    // How often the custom event of that name was dispatched since SetUp.
    int events(const std::string& name) const;

    SnakeManager* manager = nullptr;
    LoopbackServer lobby;
    LoopbackServer room;

private:
    std::map<std::string, int> _events;
};

}  // namespace nettest
