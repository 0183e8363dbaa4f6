// Straight into an online match for `snake --play online-endless|online-timed|sport`: finds a game server
// (the one named by --server, one answering at the default endpoint, or else an embedded one started for
// this run), logs in as a guest (the account and its credential are kept for the next run, as after any
// login), asks for a room of the mode's type, and replaces the running scene with the online play scene when
// the room arrives. A sport room is joined ready at once (the waiting room's screen is not part of the host).
#pragma once

#include <memory>
#include <string>

#include "EmbeddedServer.h"

namespace engine {
class EventListenerCustom;
}
namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace desktop {

class OnlineLaunch {
public:
    static constexpr int kProbeTimeoutMs = 300;
    // The room type that asks for no room: a login only, so that the main menu's online buttons work.
    static constexpr int kLoginOnly = -1;
    static constexpr const char* kServerDataFolder = "server";

    OnlineLaunch() = default;
    ~OnlineLaunch();
    OnlineLaunch(const OnlineLaunch&) = delete;
    OnlineLaunch& operator=(const OnlineLaunch&) = delete;

    // Makes the client manager's endpoint a server that answers: host:port when given; with host empty the
    // default endpoint if it answers, else an embedded server started for this run. False (with a log line)
    // when no server can be had. Done once; later calls report the first answer.
    // An embedded server keeps its data in serverDataDir (default: "server" in the writable directory).
    bool provideServer(const std::string& host, int port, const std::string& serverDataDir = std::string());
    // provideServer, then the connection, the guest login and the room. kLoginOnly logs in and stops there.
    bool start(int roomType, const std::string& host, int port);
    // Removes this launch's handlers and listener; an embedded server keeps running until destruction.
    void stop();

    // True from start until the room has arrived.
    bool isWaiting() const { return _waiting; }
    const EmbeddedServer& embeddedServer() const { return _server; }
    int getRoomType() const { return _roomType; }

    void onRspPresence(unsigned short cmd, google::protobuf::Message* message);
    void onRoomInit(unsigned short cmd, google::protobuf::Message* message);
    void onWaitUser(unsigned short cmd, google::protobuf::Message* message);

private:
    void onOpen();

    EmbeddedServer _server;
    engine::EventListenerCustom* _openListener = nullptr;
    int _roomType = 0;
    bool _waiting = false;
    bool _loginSent = false;
    bool _roomAsked = false;
    int _readyRoom = -1;  // the sport room this launch said ready in
    int _serverState = 0;  // 0 not asked yet, 1 a server answers, -1 none could be had
};

}  // namespace desktop
