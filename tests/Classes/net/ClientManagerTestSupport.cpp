/*
 * Sets up a shared SnakeManager with a lobby and a room server on loopback and gives tests the
 * steps to connect both and read what arrives. SetUp clears the manager's state, points its
 * endpoint at the lobby and counts the custom events; TearDown undoes the connections and the
 * endpoint. The client's network callbacks run when the test pumps, so the waiting helpers poll
 * without blocking and pump between tries. The test and the client can therefore take turns on one
 * thread.
 */
#include "ClientManagerTestSupport.h"

#include <poll.h>

#include "RecordingHandler.h"
#include "engine/bridge/Bridge.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "net/SocketClient.h"
#include "platform/PhoneUtils.h"

namespace nettest {

namespace {
const double kEventWait = 5.0;
}  // namespace

void ClientManagerTest::SetUp() {
    EngineTest::SetUp();
    manager = SnakeManager::getInstance();
    manager->resetSession();
    // -1 is the user id before any login, and frames sent in that state carry it in their header.
    manager->setUserid(-1);
    manager->setRoom(-1, 0);
    manager->setMoney(0);
    manager->getAllMail().clear();
    manager->getFriends().clear();
    manager->getRequests().clear();
    manager->getRobots().clear();
    manager->getRoomData().clear();
    manager->setBest(0, "", 0.f, 0);
    // Reconnects go to this endpoint and not to the address of the lost connection, so it has to
    // name the loopback lobby.
    SnakeManager::setServerEndpoint(kLoopback, lobby.port());
    ASSERT_TRUE(lobby.isListening());
    ASSERT_TRUE(room.isListening());
    engine::Bridge::getInstance()->registerStaticMethod(
        PhoneUtils::kDeviceHelperClass, "getChannel", PhoneUtils::kStringResult,
        [](const engine::BridgeArgs&) { return engine::BridgeValue(std::string(kChannel)); });
    for (const char* name : {SnakeManager::kOpenEvent, SnakeManager::kCloseEvent, SnakeManager::kErrorEvent,
                             SnakeManager::kBroadMailEvent}) {
        const std::string event = name;
        harness->director()->getEventDispatcher()->addCustomEventListener(
            event, [this, event](engine::EventCustom*) { ++_events[event]; });
    }
    showScene(kMenuSceneTag);
}

void ClientManagerTest::TearDown() {
    manager->resetSession();
    // Lets callbacks of the connections just dropped run while the engine still exists.
    pumpFor(0.02);
    // The endpoint is static and would otherwise carry over into later tests.
    SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
    EngineTest::TearDown();
}

void ClientManagerTest::showScene(int tag) {
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(tag);
    harness->runScene(scene);
}

int ClientManagerTest::connectLobby() {
    // Counted before the connect, so an open event from an earlier connection does not end the
    // wait.
    const int opened = events(SnakeManager::kOpenEvent);
    EXPECT_TRUE(manager->connectServer(kLoopback, lobby.port()));
    EXPECT_TRUE(pumpUntil([&] { return events(SnakeManager::kOpenEvent) > opened; }, kEventWait));
    EXPECT_TRUE(manager->getWebsocketConnected());
    const int peer = lobby.acceptOne();
    EXPECT_GE(peer, 0);
    return peer;
}

int ClientManagerTest::connectMatch(ReceivedFrame* clock, ReceivedFrame* entry) {
    EXPECT_TRUE(manager->connectGameServer(kLoopback, room.port()));
    const int peer = room.acceptOne();
    EXPECT_GE(peer, 0);
    ReceivedFrame first, second;
    // The clock request comes first and the room entry second; reading both off leaves the next
    // frame to the test.
    EXPECT_TRUE(nextFrame(peer, first));
    EXPECT_TRUE(nextFrame(peer, second));
    if (clock) *clock = first;
    if (entry) *entry = second;
    return peer;
}

int ClientManagerTest::acceptPumping(LoopbackServer& server, double timeoutSeconds) {
    int fd = -1;
    pumpUntil(
        [&] {
            // A timeout of 0 makes this a single look, so the pump keeps running between tries.
            fd = server.acceptOne(0);
            return fd >= 0;
        },
        timeoutSeconds);
    return fd;
}

bool ClientManagerTest::waitReadable(int fd, double timeoutSeconds) {
    return pumpUntil(
        [fd] {
            pollfd waiting{fd, POLLIN, 0};
            return poll(&waiting, 1, 0) > 0;
        },
        timeoutSeconds);
}

bool ClientManagerTest::nextFrame(int fd, ReceivedFrame& frame) {
    return waitReadable(fd) && readFrame(fd, frame);
}

int ClientManagerTest::events(const std::string& name) const {
    auto found = _events.find(name);
    // A name that was never dispatched has no entry in the map and counts as 0.
    return found == _events.end() ? 0 : found->second;
}

}  // namespace nettest
