// The game's own client manager against snake-server on loopback: the login, the room path of both
// connections (lobby request, RspSubServer, match connection with its clock request and room entry,
// RoomInit) and the player's snake entering and moving, all through the manager's handler table.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EngineHarness.h"
#include "GameServer.h"
#include "msg_snakesgame.pb.h"
#include "net/SnakeManager.h"
#include "net/SocketNetwork.h"

namespace {

// An upper limit for one wait, not a delay: pumpUntil() returns as soon as its condition holds.
constexpr double kPatienceSeconds = 10.0;

// Runs a real server on its own thread beside the client. SnakeManager is a singleton that
// outlives each test, so its session, ids, room data and endpoint are reset here.
class ClientServerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ServerOptions options;
        // Port 0 lets the system pick a free port; the client learns the real one from lobbyPort()
        // after start().
        options.lobbyPort = 0;
        options.roomPort = 0;
        options.bind = "127.0.0.1";
        options.host = "127.0.0.1";
        options.dataDir = harness->writablePath() + "/server-data";
        options.logLevel = Log::kError;
        Log::setLevel(Log::kError);
        server = std::make_unique<GameServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        serverThread = std::thread([this] { server->run(); });

        manager = SnakeManager::getInstance();
        manager->resetSession();
        manager->setUserid(-1);
        manager->setRoom(-1, 0);
        manager->getRobots().clear();
        manager->getRoomData().clear();
        SnakeManager::setServerEndpoint("127.0.0.1", server->lobbyPort());
    }

    void TearDown() override {
        // The handlers capture locals of the test body, which are gone by now, so they go before
        // the pump below can deliver another message. An id registered in a test must be in this
        // list.
        for (unsigned short id : {1, 3, 4, 10}) manager->unregMsgHandler(id);
        manager->resetSession();
        // The condition never holds, so this simply drains pending network jobs for about 20 ms.
        pumpUntil([] { return false; }, 0.02);
        SnakeManager::setServerEndpoint(SnakeManager::kDefaultServerHost, SnakeManager::kDefaultServerPort);
        if (serverThread.joinable()) {
            // stop() has to come first, since join() waits for run() to return.
            server->stop();
            serverThread.join();
        }
        EngineTest::TearDown();
    }

    // The per-frame drain of the network thread's jobs, until done() or the patience runs out.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        // done() is tested before the clock, so a condition that already holds succeeds without
        // pumping.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            SocketNetwork::sharedNetwork()->update(0.f);
        }
        return true;
    }

    std::unique_ptr<GameServer> server;
    std::thread serverThread;
    SnakeManager* manager = nullptr;
};

TEST_F(ClientServerTest, TheClientLogsInEntersARoomAndItsSnakeMoves) {
    Snake::RspPresence presence;
    bool loggedIn = false;
    manager->regMsgHandler(1, [&](unsigned short, google::protobuf::Message* m) {
        // The cast gives null for another message type, which is then ignored. The message is
        // copied because the test reads it after the callback has returned.
        if (auto* rsp = dynamic_cast<Snake::RspPresence*>(m)) {
            presence = *rsp;
            loggedIn = true;
        }
    });
    ASSERT_TRUE(manager->connectServer());
    ASSERT_TRUE(pumpUntil([&] { return manager->getWebsocketConnected(); }));
    manager->requestPresenceGame("");
    ASSERT_TRUE(pumpUntil([&] { return loggedIn; }));
    const int32_t me = presence.player().userid();
    EXPECT_GT(me, 0);
    EXPECT_EQ(presence.password().size(), 32u);
    manager->setUserid(me);  // what the start screen does with the answer

    Snake::RoomInit init;
    bool inRoom = false;
    manager->regMsgHandler(3, [&](unsigned short, google::protobuf::Message* m) {
        if (auto* room = dynamic_cast<Snake::RoomInit*>(m)) {
            init = *room;
            inRoom = true;
        }
    });
    manager->setRoom(-1, 0);
    manager->requestEnterRoom(0);
    ASSERT_TRUE(pumpUntil([&] { return inRoom; })) << "RspSubServer, match connection, ticket, RoomInit";
    EXPECT_EQ(init.roomtype(), 0);
    EXPECT_GT(init.food_size(), 0);
    manager->setRoom(init.roomid(), init.roomtype());

    bool entered = false;
    int ownMoves = 0;
    // Both handlers are in place before the request below, so the first broadcast cannot be
    // missed.
    manager->regMsgHandler(4, [&](unsigned short, google::protobuf::Message* m) {
        // The broadcast may concern another player, so the id is compared; |= keeps the flag set
        // once it was true.
        if (auto* e = dynamic_cast<Snake::BroadEnterRoom*>(m)) entered |= e->snake().userid() == me;
    });
    manager->regMsgHandler(10, [&](unsigned short, google::protobuf::Message* m) {
        if (auto* move = dynamic_cast<Snake::BroadMove*>(m)) {
            // One message can list several snakes; each entry with the player's id adds 1.
            for (const Snake::Snake& s : move->snake()) ownMoves += s.userid() == me;
        }
    });
    manager->requestBornPoint(1600.f, 1600.f);
    ASSERT_TRUE(pumpUntil([&] { return entered; }));
    manager->requestControl(1.f, false);
    // Waiting for five entries shows that the snake keeps moving, not just that one update
    // arrived.
    EXPECT_TRUE(pumpUntil([&] { return ownMoves >= 5; }));
}

}  // namespace
