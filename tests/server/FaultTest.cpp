// Faults against the built program: a crowd of players with misbehaving connections among them, and a
// server killed in the middle of play that must come back with every account and balance.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <random>

#include "CommandId.h"
#include "store/SqliteStore.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;

namespace {

std::vector<std::string> serverArgs(const std::string& dataDir) {
    return {"--lobby-port", "0", "--room-port", "0", "--bind", "127.0.0.1", "--data-dir", dataDir, "--log-level",
            "error", "--room-fill", "0", "--frame-time-limit-ms", "1000", "--session-time-limit-ms", "2000"};
}

struct Playing {
    TestClient lobby;
    TestClient room;
    Guest guest;
    Snake::RoomInit init;
    int moves = 0;
};

// Reads whatever each client has waiting, without blocking; counts moves.
void pump(std::vector<std::unique_ptr<Playing>>& players) {
    for (auto& p : players) {
        Received r;
        while (p->room.next(r, std::chrono::milliseconds(0))) p->moves += r.cmdId == Cmd::BroadMove;
        while (p->lobby.next(r, std::chrono::milliseconds(0))) {
        }
    }
}

TEST(FaultTest, TwoHundredClientsOfWhichTwentyMisbehaveOnlyTheTwentyAreDropped) {
    TempDir dir;
    ServerProcess server(serverArgs(dir.path() + "/data"));
    ASSERT_TRUE(server.started());

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> where(600.f, 2600.f), angle(-3.f, 3.f);
    std::vector<std::unique_ptr<Playing>> players;
    for (int i = 0; i < 180; ++i) {
        auto p = std::make_unique<Playing>();
        ASSERT_TRUE(p->lobby.connect(server.lobbyPort()));
        ASSERT_TRUE(loginGuest(p->lobby, p->guest));
        ASSERT_TRUE(joinRoom(p->lobby, p->room, p->guest.userId, 0, p->init));
        ASSERT_TRUE(sendBornPoint(p->room, p->init, where(rng), where(rng)));
        ASSERT_TRUE(sendControl(p->room, p->init, angle(rng), false));
        players.push_back(std::move(p));
        pump(players);
    }
    const long memoryBefore = server.residentKiB();

    // Twenty that break the rules, half on each port.
    std::vector<std::unique_ptr<TestClient>> bad;
    for (int i = 0; i < 20; ++i) {
        auto c = std::make_unique<TestClient>();
        ASSERT_TRUE(c->connect(i % 2 ? server.roomPort() : server.lobbyPort()));
        std::string frame(10, '\0');
        switch (i / 2 % 5) {
            case 0: {  // garbage: a frame of an unknown command full of noise
                frame = std::string("\x40\0\0\0\x01\0\0\0\x09\0", 10) + std::string(54, '\x5a');
                break;
            }
            case 1: {  // half a frame, then nothing
                frame = std::string("\x64\0\0\0\x01\0\0\0\x0e\0", 10) + std::string(20, '\x08');
                break;
            }
            case 2: {  // a length field no frame can have
                frame = std::string("\xff\xff\xff\x7f\x01\0\0\0\x00\0", 10);
                break;
            }
            case 3: {  // a registered command whose payload is not its message
                frame = std::string("\x20\0\0\0\x01\0\0\0\x05\0", 10) + std::string(22, '\xff');
                break;
            }
            case 4:  // silent
                frame.clear();
                break;
        }
        if (!frame.empty()) {
            ASSERT_TRUE(c->sendRaw(frame));
        }
        bad.push_back(std::move(c));
    }

    // Play on while the server deals with them: every player keeps steering and receiving moves.
    for (auto& p : players) p->moves = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int round = 0;
    while (std::chrono::steady_clock::now() < until) {
        pump(players);
        if (++round % 50 == 0) {
            for (auto& p : players) sendControl(p->room, p->init, angle(rng), false);
        }
    }
    for (auto& c : bad) {
        EXPECT_TRUE(c->waitForClose()) << "a misbehaving connection is closed";
    }

    int starved = 0;
    for (auto& p : players) {
        // A snake that died in play still has its view where it fell, among the moves of its room.
        EXPECT_TRUE(p->room.isConnected());
        EXPECT_TRUE(p->lobby.isConnected());
        if (p->moves == 0) ++starved;
    }
    EXPECT_EQ(starved, 0) << "every playing client kept receiving moves";
    const long memoryAfter = server.residentKiB();
    EXPECT_LT(memoryAfter, memoryBefore + 64 * 1024) << "KiB before " << memoryBefore << ", after " << memoryAfter;
}

TEST(FaultTest, KilledDuringPlayTheServerComesBackWithEveryAccountAndBalance) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::vector<Guest> guests(5);
    std::vector<int32_t> money;
    int32_t fallen = 0;
    {
        ServerProcess server(serverArgs(data));
        ASSERT_TRUE(server.started());
        std::vector<std::unique_ptr<Playing>> players;
        for (Guest& g : guests) {
            auto p = std::make_unique<Playing>();
            ASSERT_TRUE(p->lobby.connect(server.lobbyPort()));
            Received reply;
            ASSERT_TRUE(p->lobby.login(0, "0", reply));
            g.userId = reply.as<Snake::RspPresence>()->player().userid();
            g.password = reply.as<Snake::RspPresence>()->password();
            money.push_back(reply.as<Snake::RspPresence>()->player().money());
            p->guest = g;
            ASSERT_TRUE(joinRoom(p->lobby, p->room, g.userId, 0, p->init));
            players.push_back(std::move(p));
        }
        // One runs into the wall: its finished match is stored before the kill.
        Playing& runner = *players[0];
        fallen = runner.guest.userId;
        ASSERT_TRUE(sendBornPoint(runner.room, runner.init, 150, 1600));
        ASSERT_TRUE(sendControl(runner.room, runner.init, 3.14159f, false));
        bool died = false, paid = false;
        Received r;
        while (!(died && paid) && runner.room.next(r)) {
            if (r.cmdId == Cmd::BroadSnakeDie) {
                for (int id : r.as<Snake::BroadSnakeDie>()->userid()) died |= id == fallen;
            }
            if (r.cmdId == Cmd::BroadGoldChange) {
                // The gold its match earned, stored with the result.
                money[0] += r.as<Snake::BroadGoldChange>()->money();
                paid = true;
            }
        }
        ASSERT_TRUE(died);
        ASSERT_TRUE(paid);
        for (size_t i = 1; i < players.size(); ++i) {
            ASSERT_TRUE(sendBornPoint(players[i]->room, players[i]->init, 800.f + 300.f * i, 1600));
        }
        // More guests logging in while it dies.
        TestClient late;
        ASSERT_TRUE(late.connect(server.lobbyPort()));
        Snake::ReqPresence login;
        login.set_userid(0);
        login.set_action(Snake::ReqPresence::ACT_GAME_IN);
        login.set_password("0");
        ASSERT_TRUE(late.send(Cmd::ReqPresence, login));
        const int status = server.signalAndWait(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    {
        ServerProcess again(serverArgs(data));
        ASSERT_TRUE(again.started());
        for (size_t i = 0; i < guests.size(); ++i) {
            TestClient c;
            ASSERT_TRUE(c.connect(again.lobbyPort()));
            Received reply;
            ASSERT_TRUE(c.login(guests[i].userId, guests[i].password, reply));
            const auto& rsp = *reply.as<Snake::RspPresence>();
            EXPECT_EQ(rsp.player().userid(), guests[i].userId) << "the credential still opens the account";
            EXPECT_EQ(rsp.player().money(), money[i]);
        }
        EXPECT_EQ(again.signalAndWait(SIGTERM), 0) << "a clean stop on SIGTERM";
    }
    std::string error;
    auto store = SqliteStore::open(data + "/" + SqliteStore::kFileName, error);
    ASSERT_TRUE(store) << error;
    std::string report;
    EXPECT_TRUE(store->checkIntegrity(report)) << report;
    EXPECT_EQ(store->loadAccount(fallen)->matches, 1);
}

}  // namespace
