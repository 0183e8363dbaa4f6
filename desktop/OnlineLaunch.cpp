/*
 * Takes the program from the command line into an online match without the menu. provideServer()
 * settles which server to use and starts a local one if the default does not answer; start() then
 * registers the message handlers and connects. From there the steps follow the events: the
 * connection opens, a login is sent, its answer asks for a room, and RoomInit creates the match
 * scene. A sport room also needs a ready message in between. The flags _loginSent, _roomAsked and
 * _waiting keep a reconnect from repeating these steps.
 */
#include "OnlineLaunch.h"

#include <functional>

#include "PlayScene.h"
#include "net/AccountCredential.h"
#include "UI/UI_Share.h"
#include "net/SnakeManager.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

namespace desktop {
namespace {

// Message numbers of the lobby protocol. The first three select the handlers that start()
// registers; the last is the request onWaitUser() sends.
constexpr unsigned short kRspPresence = 1;
constexpr unsigned short kRoomInit = 3;
constexpr unsigned short kBroadWaitUser = 6;
constexpr unsigned short kReqImReady = 26;
constexpr int kSportRoom = 2;
constexpr int kReady = 1;
constexpr int kGuestAccount = 0;
constexpr const char* kVisitorIdKey = "visitorID";
// Names the delayed login in the scheduler, where the OnlineLaunch object is the target.
constexpr const char* kLoginKey = "onlineLaunchLogin";

}  // namespace

// The handlers and the listener hold this object's address, so they must be gone before it is.
OnlineLaunch::~OnlineLaunch() { stop(); }

// Decides once: _serverState is 0 before the first call, 1 after success and -1 after failure.
// Later calls return that result and ignore their arguments.
bool OnlineLaunch::provideServer(const std::string& host, int port, const std::string& serverDataDir) {
    if (_serverState != 0) return _serverState > 0;
    // Failure is recorded up front, so each early return below leaves it in place and a failed
    // start is not tried again.
    _serverState = -1;
    std::string serverHost = host;
    int serverPort = port;
    // A host given by the caller is used as it is, with no probe and no local server. With an
    // empty host the port argument is ignored too, and the default pair applies.
    if (serverHost.empty()) {
        serverHost = SnakeManager::kDefaultServerHost;
        serverPort = SnakeManager::kDefaultServerPort;
        if (!EmbeddedServer::isAnswering(serverHost, serverPort, kProbeTimeoutMs)) {
            const std::string program = EmbeddedServer::findProgram();
            std::string dataDir = serverDataDir;
            if (dataDir.empty()) {
                dataDir = engine::FileUtils::getInstance()->getWritablePath();
                // Adds the separator only where it is lacking, so that the folder name does not
                // run into the last part of the path.
                if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
                dataDir += kServerDataFolder;
            }
            std::string error;
            if (program.empty()) {
                engine::log("snake: no game server answers at %s:%d and no %s program was found", serverHost.c_str(),
                            serverPort, EmbeddedServer::kProgramName);
                return false;
            }
            if (!_server.start(program, dataDir, error)) {
                engine::log("snake: could not start the game server: %s", error.c_str());
                return false;
            }
            serverHost = EmbeddedServer::kLoopback;
            // The port is known only once the server has started, so it is read from _server after
            // start() has succeeded.
            serverPort = _server.lobbyPort();
            engine::log("snake: started %s on port %d", program.c_str(), serverPort);
            // The share link must reach this server's page, unless --share-page chose another.
            if (_server.httpPort() > 0 && UI_Share::getSharePage() == UI_Share::kDefaultSharePage)
                UI_Share::setSharePage(std::string("http://") + EmbeddedServer::kLoopback + ":" +
                                       std::to_string(_server.httpPort()));
        }
    }
    SnakeManager::setServerEndpoint(serverHost, serverPort);
    _serverState = 1;
    return true;
}

// Returns false before anything is registered when no server can be provided. True means that
// connecting has begun; the login and the room follow through the handlers.
bool OnlineLaunch::start(int roomType, const std::string& host, int port) {
    _roomType = roomType;
    if (!provideServer(host, port)) return false;

    using std::placeholders::_1;
    using std::placeholders::_2;
    SnakeManager* manager = SnakeManager::getInstance();
    manager->regMsgHandler(kRspPresence, std::bind(&OnlineLaunch::onRspPresence, this, _1, _2));
    // With kLoginOnly the login answer is still handled, but no room is asked for and no room
    // message is listened to.
    _waiting = roomType != kLoginOnly;
    if (_waiting) manager->regMsgHandler(kRoomInit, std::bind(&OnlineLaunch::onRoomInit, this, _1, _2));
    if (roomType == kSportRoom) manager->regMsgHandler(kBroadWaitUser, std::bind(&OnlineLaunch::onWaitUser, this, _1, _2));
    _openListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        SnakeManager::kOpenEvent, [this](engine::EventCustom*) { onOpen(); });
    // Comes last, so that the open listener and the handlers are in place before the first event
    // can arrive.
    manager->connectServer();
    return true;
}

// Can be called repeatedly and before start(): _waiting and _openListener tell what is still
// registered, and both are cleared here. A login still waiting in the scheduler is cancelled too.
void OnlineLaunch::stop() {
    SnakeManager* manager = SnakeManager::getInstance();
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (_waiting) {
        manager->unregMsgHandler(kRoomInit);
        manager->unregMsgHandler(kBroadWaitUser);
    }
    if (_openListener) {
        manager->unregMsgHandler(kRspPresence);
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_openListener);
        _openListener = nullptr;
    }
    _waiting = false;
}

void OnlineLaunch::onOpen() {
    // A reopened lobby connection logs in again by itself (the client manager's re-login).
    if (_loginSent) return;
    _loginSent = true;
    // Not from inside the open event: the client manager looks at its re-login flag right after the event,
    // and a login sent from here would be followed at once by a re-login of the account not yet known.
    engine::Director::getInstance()->getScheduler()->schedule(
        [](float) { SnakeManager::getInstance()->requestPresenceGame(""); }, this, 0.f, 0, 0.f, false, kLoginKey);
}

// Runs for every login answer, including those after a reconnect. The account data is refreshed
// each time, while the room is asked for only once.
void OnlineLaunch::onRspPresence(unsigned short, google::protobuf::Message* message) {
    auto* presence = dynamic_cast<Snake::RspPresence*>(message);
    if (!presence) return;
    SnakeManager* manager = SnakeManager::getInstance();
    const Snake::Player& player = presence->player();
    manager->setUserid(player.userid());
    manager->setNickname(player.nickname());
    manager->setMoney(player.money());
    manager->setSex(player.sex() ? 1 : 0);
    manager->setPortraitUrl(player.portraiturl());
    manager->setAccountType(player.accounttype());
    manager->setSkinID(player.curskin());
    manager->setEffect(player.curvision());
    // The password is an optional field; without it the stored credential stays untouched.
    if (presence->has_password()) AccountCredential::store(presence->password());
    if (player.accounttype() == kGuestAccount)
        engine::KeyValueStore::getInstance()->setIntegerForKey(kVisitorIdKey, player.userid());
    if (_roomAsked || !_waiting) return;
    _roomAsked = true;
    // -1 stands for no room yet; the real id follows from onWaitUser() or onRoomInit().
    manager->setRoom(-1, _roomType);
    manager->requestEnterRoom(_roomType);
}

void OnlineLaunch::onWaitUser(unsigned short, google::protobuf::Message* message) {
    auto* wait = dynamic_cast<Snake::BroadWaitUser*>(message);
    // The broadcast can come again for the same room, so ready is sent once per room id: for rooms
    // 12, 12, 15 it goes out for the first 12 and for 15.
    if (!wait || !wait->has_roomid() || wait->roomid() == _readyRoom) return;
    _readyRoom = wait->roomid();
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setRoom(wait->roomid(), kSportRoom);
    Snake::ReqImReady ready;
    ready.set_userid(manager->getUserId());
    ready.set_roomid(wait->roomid());
    ready.set_ifready(kReady);
    manager->sendRequest(kReqImReady, ready);
}

void OnlineLaunch::onRoomInit(unsigned short, google::protobuf::Message* message) {
    auto* room = dynamic_cast<Snake::RoomInit*>(message);
    if (!room || !_waiting) return;
    SnakeManager* manager = SnakeManager::getInstance();
    manager->setRoom(room->roomid(), room->roomtype());
    // The room is ours: later rooms are the game-over panel's business.
    manager->unregMsgHandler(kRoomInit);
    manager->unregMsgHandler(kBroadWaitUser);
    // From here on stop() leaves the room handlers alone, and a later login answer asks for no
    // room.
    _waiting = false;
    engine::Scene* scene = PlayScene::createScene(room);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director* director = engine::Director::getInstance();
    // Launched straight from the command line there may be no scene yet, and the director's first
    // scene has to go through runWithScene().
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

}  // namespace desktop
