// The game against a real snake-server on loopback, as a player meets it: a guest login, an endless room
// played by the autopilot, a death, the replay from the panel and the way back to the menu; a time-limited
// room to its end; a sport match of two clients and robots to its winner; a lost connection; and play
// through a link (or a relay) that delays every packet by 100 ms +- 30 ms each way. The server runs as the
// child process the game itself would start; the engine runs on the real clock, one frame every 1/60 s.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "AutoPilot.h"
#include "DelayProxy.h"
#include "LoopbackPort.h"
#include "DelayedLink.h"
#include "DesktopPlatform.h"
#include "EmbeddedServer.h"
#include "EngineHarness.h"
#include "GameLaunch.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Room.h"
#include "OnlineLaunch.h"
#include "PlayScene.h"
#include "RoomSteps.h"
#include "TestClient.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/GameOverLayer.h"
#include "game/MapCreate.h"
#include "game/PlayRank.h"
#include "net/SnakeManager.h"
#include "net/SocketNetworkSchedule.h"
#include "engine/base/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"

namespace {

using engine::Vec2;
using Clock = std::chrono::steady_clock;

constexpr const char* kLoopback = "127.0.0.1";
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kBoostedFrameTravel = 500.f / 60.f;

class OnlineMatchTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        EngineTest::SetUp();
        desktop::DesktopPlatform::install();
        engine::Clock::useReal();
        manager = SnakeManager::getInstance();
        // The harness emptied the scheduler: the network's per-frame drain goes back on it.
        scheduleSocketNetworkUpdate(harness->director()->getScheduler());
        manager->resetSession();
        manager->setUserid(-1);
        engine::Scene* menu = UI_MainMenu::createScene();
        menu->setTag(PlayScene::kMenuSceneTag);
        harness->runScene(menu);
        _last = Clock::now();
    }
    void TearDown() override {
        if (HasFailure()) {
            // What both sides said, for the failure's reader.
            std::ifstream in(serverDir() + "/" + desktop::EmbeddedServer::kLogFile);
            std::cout << "--- server log\n" << in.rdbuf() << "--- game log\n";
            for (const engine::LogLine& line : harness->logLines()) std::cout << line.text << "\n";
        }
        launch.reset();
        manager->resetSession();
        server.stop();
        desktop::DesktopPlatform::uninstall();
        EngineTest::TearDown();
    }

    static std::string serverProgram() { return std::string(SNAKE_BINARY_DIR) + "/server/snake-server"; }
    bool startServer(const std::vector<std::string>& extra, const std::string& program = serverProgram()) {
        std::string error;
        const bool ok = server.start(program, serverDir(), error, extra);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::string serverDir() const { return harness->writablePath() + "server"; }
    bool startGame(int roomType, const std::string& host = kLoopback) {
        launch = std::make_unique<desktop::OnlineLaunch>();
        return launch->start(roomType, host, server.lobbyPort());
    }

    // One frame on the real clock, paced to 60 per second.
    void frame() {
        std::this_thread::sleep_until(_last + std::chrono::duration<double>(kFrameSeconds));
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - _last).count();
        _last = now;
        harness->director()->step(static_cast<float>(std::min(dt, 0.25)));
        if (onFrame) onFrame();
    }
    // Frames until `done` holds or the time is up; whether it held.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            frame();
            if (done()) return true;
        }
        return done();
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }

    PlayScene* play() const { return desktop::findOnlinePlay(); }
    MapCreate* map() const { return play() ? play()->getMapCreate() : nullptr; }
    GMSnake* own() const { return map() ? map()->getOwnSnake() : nullptr; }
    GameOverLayer* panel() const {
        if (!play()) return nullptr;
        for (engine::Node* child : play()->getChildren())
            if (auto* p = dynamic_cast<GameOverLayer*>(child)) return p;
        return nullptr;
    }
    bool inMatch() const { return own() != nullptr && !own()->getBody().empty(); }
    int sceneTag() const { return harness->runningScene() ? harness->runningScene()->getTag() : -1; }

    // Steers the player's snake straight at the nearest edge of the field.
    void steerIntoTheWall() {
        const Vec2 head = own()->getBody()[0]->getPosition();
        const Vec2 field = map()->getFieldSize();
        const float left = head.x, right = field.x - head.x, down = head.y, up = field.y - head.y;
        const float nearest = std::min(std::min(left, right), std::min(down, up));
        Vec2 d = nearest == left ? Vec2(-1, 0) : nearest == right ? Vec2(1, 0) : nearest == down ? Vec2(0, -1) : Vec2(0, 1);
        play()->getControlBt()->setdir(d.x, d.y);
    }
    bool dieAgainstTheWall() {
        if (!inMatch()) return false;
        steerIntoTheWall();
        return runUntil([this] { return panel() != nullptr; }, 30.0);
    }

    // Whether the server wrote this into its log within the time.
    bool serverLogs(const std::string& text, double seconds) {
        return runUntil(
            [&] {
                std::ifstream in(serverDir() + "/" + desktop::EmbeddedServer::kLogFile);
                std::stringstream all;
                all << in.rdbuf();
                return all.str().find(text) != std::string::npos;
            },
            seconds);
    }

    // The endless room from the launch: played by the autopilot, died in, replayed from the panel (ReqExitRoom,
    // then ReqEnterRoom again with the same ticket), died in again and left for the menu.
    void playDieReplayAndLeave() {
        ASSERT_TRUE(startGame(0));
        ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0)) << "no room with the player's snake";
        EXPECT_EQ(sceneTag(), PlayScene::kMatchSceneTag);
        EXPECT_GT(manager->getUserId(), 0);
        EXPECT_EQ(map()->getRoomType(), 0);
        const int userId = manager->getUserId();

        // The autopilot plays: the snake moves on the server's word and meets the room's robots.
        const Vec2 start = own()->getBody()[0]->getPosition();
        desktop::AutoPilot pilot;
        pilot.start();
        runFor(4.0);
        pilot.stop();
        ASSERT_TRUE(inMatch()) << "the autopilot died within four seconds";
        // It went somewhere (it may circle round food, so not far in a straight line).
        EXPECT_GT(own()->getBody()[0]->getPosition().distance(start), 50.f);
        EXPECT_GT(map()->getSyncStats().corrections(), 20);
        EXPECT_GE(map()->getSnakeSp().size(), 2u);
        EXPECT_GT(map()->getSyncStats().frames(), 100);

        // Into the wall: the server kills the snake, the panel follows a second later.
        ASSERT_TRUE(dieAgainstTheWall());
        EXPECT_EQ(panel()->getMode(), 0);
        EXPECT_EQ(own(), nullptr);

        // Replay: a new room of the same type, a new match scene, the player's snake again.
        PlayScene* first = play();
        panel()->reStart(nullptr);
        ASSERT_TRUE(runUntil([&] { return play() && play() != first && inMatch(); }, 20.0)) << "the replay never began";
        EXPECT_EQ(manager->getUserId(), userId);

        // Dying again and going back: the menu, with the room left.
        ASSERT_TRUE(dieAgainstTheWall());
        panel()->backMainMenu(nullptr);
        ASSERT_TRUE(runUntil([this] { return sceneTag() == PlayScene::kMenuSceneTag; }, 5.0));
        for (unsigned short cmd : PlayScene::kMatchCommands) EXPECT_FALSE(manager->hasMsgHandler(cmd)) << cmd;
        EXPECT_TRUE(serverLogs("player " + std::to_string(userId) + " left", 5.0));
    }

    SnakeManager* manager = nullptr;
    desktop::EmbeddedServer server;
    std::unique_ptr<desktop::OnlineLaunch> launch;
    std::function<void()> onFrame;

private:
    Clock::time_point _last;
};

TEST_F(OnlineMatchTest, EndlessRoomPlayedDiedReplayedAndLeft) {
    // One robot (the world must hold another snake) and no gears: a chance death in the first seconds
    // would end the case before its replay.
    ASSERT_TRUE(startServer({"--room-fill", "2", "--gears", "0"}));
    // Another player keeps the room open: the replay finds the room it left still there.
    servertest::TestClient otherLobby, otherRoom;
    servertest::Received reply;
    ASSERT_TRUE(otherLobby.connect(static_cast<uint16_t>(server.lobbyPort())));
    ASSERT_TRUE(otherLobby.login(0, "0", reply));
    Snake::RoomInit otherInit;
    ASSERT_TRUE(servertest::joinRoom(otherLobby, otherRoom, otherLobby.headerUserId, 0, otherInit));
    ASSERT_TRUE(servertest::sendBornPoint(otherRoom, otherInit, 600, 600));
    onFrame = [&] {
        otherLobby.drain(std::chrono::milliseconds(3));
        otherRoom.drain(std::chrono::milliseconds(3));
    };
    playDieReplayAndLeave();
}

// Alone in the room: leaving it closes it, and the replay's ticket, still good, takes the player to a room
// of the same type whether or not the room was already gone.
TEST_F(OnlineMatchTest, EndlessRoomPlayedDiedReplayedAndLeftAlone) {
    // One robot (the world must hold another snake) and no gears: a chance death in the first seconds
    // would end the case before its replay.
    ASSERT_TRUE(startServer({"--room-fill", "2", "--gears", "0"}));
    playDieReplayAndLeave();
}

TEST_F(OnlineMatchTest, APlayerLoggedInAtLaunchEntersAnEndlessRoomFromTheMenu) {
    ASSERT_TRUE(startServer({"--room-fill", "3"}));
    launch = std::make_unique<desktop::OnlineLaunch>();
    ASSERT_TRUE(launch->start(desktop::OnlineLaunch::kLoginOnly, kLoopback, server.lobbyPort()));
    ASSERT_TRUE(runUntil([this] { return manager->getUserId() > 0; }, 15.0)) << "no login";
    EXPECT_FALSE(launch->isWaiting());
    EXPECT_EQ(sceneTag(), PlayScene::kMenuSceneTag);
    std::function<UI_Room*(engine::Node*)> find = [&](engine::Node* node) -> UI_Room* {
        if (auto* r = dynamic_cast<UI_Room*>(node)) return r;
        for (engine::Node* child : node->getChildren())
            if (UI_Room* r = find(child)) return r;
        return nullptr;
    };
    UI_Room* rooms = find(harness->runningScene());
    ASSERT_NE(rooms, nullptr);
    rooms->getEndlessItem()->activate();
    ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0)) << "the menu's endless room never began";
    EXPECT_EQ(map()->getRoomType(), 0);
}

TEST_F(OnlineMatchTest, TimeLimitedRoomPlaysToItsEnd) {
    // The player alone on a field without gears: a robot's body or a gear could end the round by a death.
    ASSERT_TRUE(startServer({"--room-fill", "1", "--gears", "0", "--match-seconds", "10"}));
    ASSERT_TRUE(startGame(1));
    ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0));
    EXPECT_EQ(map()->getRoomType(), 1);
    EXPECT_TRUE(play()->getOnlineRank()->getDigitSprite(0)->isVisible());
    desktop::AutoPilot pilot;
    pilot.start();
    bool aliveAtTheEnd = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (!map()) return false;
            if (map()->isOver()) {
                aliveAtTheEnd = own() != nullptr;  // a time-up leaves the snakes; a death removes the player's
                return true;
            }
            return false;
        },
        30.0));
    ASSERT_TRUE(runUntil([this] { return panel() != nullptr; }, 3.0));
    pilot.stop();
    EXPECT_TRUE(aliveAtTheEnd) << "the player died before the round ended";
    EXPECT_EQ(panel()->getMode(), 1);
    EXPECT_FALSE(play()->getOnlineRank()->getDigitSprite(0)->isVisible());
    // Left alone, the panel returns to the menu.
    EXPECT_TRUE(runUntil([this] { return sceneTag() == PlayScene::kMenuSceneTag; }, 10.0));
}

TEST_F(OnlineMatchTest, SportMatchOfTwoClientsAndRobotsEndsWithItsWinner) {
    ASSERT_TRUE(startServer({"--match-seconds", "12"}));
    // The other player: a plain client of the game's frames, seated first and ready only after we are in.
    servertest::TestClient otherLobby;
    servertest::TestClient otherRoom;
    servertest::Received reply;
    ASSERT_TRUE(otherLobby.connect(static_cast<uint16_t>(server.lobbyPort())));
    ASSERT_TRUE(otherLobby.login(0, "0", reply));
    const int otherId = otherLobby.headerUserId;
    Snake::ReqEnterRoom join;
    join.set_userid(otherId);
    join.set_roomtype(2);
    ASSERT_TRUE(otherLobby.send(2, join));
    ASSERT_TRUE(otherLobby.waitFor(6, reply));
    const int waitingRoom = reply.as<Snake::BroadWaitUser>()->roomid();

    ASSERT_TRUE(startGame(2));
    // Our client sits down and says ready at once: the other player sees it ready.
    std::vector<servertest::Received> seen;
    ASSERT_TRUE(runUntil(
        [&] {
            for (auto& r : otherLobby.drain(std::chrono::milliseconds(3))) seen.push_back(r);
            for (const auto& r : seen)
                if (const auto* marks = r.as<Snake::BroadUserReady>())
                    for (int i = 0; i < marks->userid_size() && i < marks->ifready_size(); ++i)
                        if (marks->userid(i) == manager->getUserId() && marks->ifready(i) == 1) return true;
            return false;
        },
        15.0));
    EXPECT_EQ(manager->getRoomId(), waitingRoom);
    Snake::ReqImReady ready;
    ready.set_userid(otherId);
    ready.set_roomid(waitingRoom);
    ready.set_ifready(1);
    ASSERT_TRUE(otherLobby.send(26, ready));
    ASSERT_TRUE(otherLobby.waitFor(45, reply));
    Snake::RspSubServer sub = *reply.as<Snake::RspSubServer>();
    EXPECT_GT(sub.robot_size(), 0);
    Snake::RoomInit otherInit;
    ASSERT_TRUE(servertest::enterRoom(otherRoom, otherId, 2, sub, otherInit));
    ASSERT_TRUE(servertest::sendBornPoint(otherRoom, otherInit, 1600, 1600));
    onFrame = [&] {
        otherLobby.drain(std::chrono::milliseconds(3));
        otherRoom.drain(std::chrono::milliseconds(3));
    };

    ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0));
    EXPECT_EQ(map()->getRoomType(), 2);
    desktop::AutoPilot pilot;
    pilot.start();
    ASSERT_TRUE(runUntil([this] { return panel() != nullptr; }, 40.0)) << "the sport match never ended";
    pilot.stop();
    EXPECT_EQ(panel()->getMode(), 2);
    // The ranking names both players and the robots; the winner heads it.
    const std::vector<snakeRank*>& rank = play()->getOnlineRank()->getSportRank();
    bool us = false, them = false, robots = false;
    for (const snakeRank* r : rank) {
        us = us || r->userid == manager->getUserId();
        them = them || r->userid == otherId;
        robots = robots || r->userid < 0;
    }
    EXPECT_TRUE(us);
    EXPECT_TRUE(them);
    EXPECT_TRUE(robots);
    ASSERT_FALSE(rank.empty());
    EXPECT_EQ(rank[0]->gone, 0);
}

TEST_F(OnlineMatchTest, ALostConnectionShowsTheNoticeThenTheMenuAndTheServerDropsTheSnake) {
    // The room server is reached through a relay on a second loopback address, which can cut the line.
    const int roomPort = testsupport::freeLoopbackPort();
    ASSERT_TRUE(startServer({"--host", "127.0.0.2", "--room-port", std::to_string(roomPort)}));
    e2e::DelayProxy relay("127.0.0.2", roomPort, kLoopback, roomPort, 0, 0);
    ASSERT_TRUE(relay.isListening());
    ASSERT_TRUE(startGame(0));
    ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0));
    const int userId = manager->getUserId();
    runFor(0.5);

    relay.cut();
    ASSERT_TRUE(runUntil([this] { return play() && play()->getChildByTag(PlayScene::kLostConnectionNoticeTag); }, 5.0));
    EXPECT_EQ(sceneTag(), PlayScene::kMatchSceneTag);
    ASSERT_TRUE(runUntil([this] { return sceneTag() == PlayScene::kLostConnectionMenuTag; }, 3.0));
    EXPECT_TRUE(serverLogs("player " + std::to_string(userId) + " left", 5.0));
}

TEST_F(OnlineMatchTest, ThroughADelayOfAHundredMillisecondsEachWayTheHeadNeverJumpsBackAndRarelyStandsStill) {
    constexpr int kDelayMs = 100;
    constexpr int kJitterMs = 30;
    // The server on a host of its own whose link holds every packet 100 ms +- 30 ms each way, where this
    // machine lets the test make one (root, the filter tools); else the room connection through a relay in
    // this process that holds its bytes as long.
    const std::string linkDir = harness->writablePath() + "link";
    std::filesystem::create_directories(linkDir);
    e2e::DelayedLink link(kDelayMs, kJitterMs, linkDir);
    std::unique_ptr<e2e::DelayProxy> relay;
    if (link.ready()) {
        std::printf("delayed play: the server behind a filtered link at %s\n", link.hostAddress().c_str());
        ASSERT_TRUE(startServer({"--bind", link.hostAddress(), "--host", link.hostAddress(), "--room-fill", "6"},
                                link.wrap(serverProgram())));
        ASSERT_TRUE(startGame(0, link.hostAddress()));
    } else {
        std::printf("delayed play: no filtered link (%s), the room connection goes through a relay\n",
                    link.failure().c_str());
        const int roomPort = testsupport::freeLoopbackPort();
        ASSERT_TRUE(startServer({"--host", "127.0.0.2", "--room-port", std::to_string(roomPort), "--room-fill", "6"}));
        relay = std::make_unique<e2e::DelayProxy>("127.0.0.2", roomPort, kLoopback, roomPort, kDelayMs - kJitterMs,
                                                  kDelayMs + kJitterMs);
        ASSERT_TRUE(relay->isListening());
        ASSERT_TRUE(startGame(0));
    }
    ASSERT_TRUE(runUntil([this] { return inMatch(); }, 20.0));

    desktop::AutoPilot pilot;
    pilot.start();
    // The drawn head, frame by frame, against the way it faces.
    int frames = 0, backwards = 0, matches = 1;
    float worstBack = 0.f;
    Vec2 last = own()->getBody()[0]->getPosition();
    Vec2 lastStep;
    const GMSnake* tracked = own();
    // Every world's frames and stale frames, summed over the lives the autopilot plays.
    int64_t worldFrames = 0, staleFrames = 0, countedFrames = 0, countedStale = 0;
    const MapCreate* counted = map();
    onFrame = [&] {
        if (map() != counted) {
            worldFrames += countedFrames;
            staleFrames += countedStale;
            counted = map();
            countedFrames = countedStale = 0;
        }
        if (counted) {
            countedFrames = counted->getSyncStats().frames();
            countedStale = counted->getSyncStats().staleFrames();
        }
        GMSnake* snake = own();
        if (!snake || snake->getBody().empty()) return;
        if (snake != tracked) {  // a new life after a replay
            tracked = snake;
            last = snake->getBody()[0]->getPosition();
            lastStep = Vec2();
            ++matches;
            return;
        }
        // Backwards: against the way the head moved on the last frame it moved. A snake turns at most a
        // quarter radian per frame, so a head that keeps its course never gets near this.
        const Vec2 step = snake->getBody()[0]->getPosition() - last;
        last = snake->getBody()[0]->getPosition();
        ++frames;
        if (step.length() < 1e-4f) return;
        if (lastStep.length() > 1e-4f) {
            const float along = step.dot(lastStep.normalized());
            if (along < 0.f) {
                ++backwards;
                worstBack = std::min(worstBack, along);
            }
        }
        lastStep = step;
    };
    runFor(60.0);
    pilot.stop();
    onFrame = nullptr;
    worldFrames += countedFrames;
    staleFrames += countedStale;
    ASSERT_NE(map(), nullptr);
    std::printf("delayed play: %d frames tracked, %d with the head moving back against its last step (worst %.3f units), "
                "%lld of %lld world frames stale, delay median %lld ms, %d lives\n",
                frames, backwards, worstBack, static_cast<long long>(staleFrames), static_cast<long long>(worldFrames),
                static_cast<long long>(map()->getSyncStats().delayMedianMs()), matches);
    // Enough frames for the share of stale ones to mean something; a loaded or sanitised build draws fewer
    // than the 3,600 of a minute at 60 a second.
    constexpr int kEnoughFrames = 1000;
    EXPECT_GT(frames, kEnoughFrames);
    // A jump is a move further than the snake travels in a frame even boosted (500 units a second); the
    // smaller steps back when a correction meets a head that ran on past the server's turn are printed above.
    EXPECT_GT(worstBack, -kBoostedFrameTravel) << backwards << " steps back";
    ASSERT_GT(worldFrames, kEnoughFrames);
    EXPECT_LT(static_cast<double>(staleFrames), 0.01 * static_cast<double>(worldFrames));
    if (relay) {
        EXPECT_GT(relay->relayedBytes(), 0);
    }
    // The server must be stopped before its link goes.
    launch.reset();
    server.stop();
}

}  // namespace
