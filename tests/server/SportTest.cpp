// The sport waiting room over real frames: seats and ready marks on the lobby, a seat freed and taken
// again, and the start once every seated player is ready, with robots in the free seats.
#include <gtest/gtest.h>

#include <set>

#include "CommandId.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;

namespace {

struct Seated {
    TestClient lobby;
    Guest guest;
    int32_t waitingRoom = 0;
};

class SportTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<InProcessServer>(testOptions(dir.path()));
        ASSERT_TRUE(server->started());
    }

    // Logs in, asks for a sport room and returns the players its BroadWaitUser lists.
    std::vector<int32_t> sit(Seated& s) {
        EXPECT_TRUE(s.lobby.connect(server->lobbyPort()));
        EXPECT_TRUE(loginGuest(s.lobby, s.guest));
        Snake::ReqEnterRoom req;
        req.set_userid(s.guest.userId);
        req.set_roomtype(2);
        EXPECT_TRUE(s.lobby.send(Cmd::ReqEnterRoom, req));
        Received r;
        std::vector<int32_t> players;
        if (!s.lobby.waitFor(Cmd::BroadWaitUser, r)) {
            ADD_FAILURE() << "no BroadWaitUser";
            return players;
        }
        const auto& wait = *r.as<Snake::BroadWaitUser>();
        s.waitingRoom = wait.roomid();
        for (const Snake::Player& p : wait.player()) players.push_back(p.userid());
        return players;
    }

    void ready(Seated& s, int value) {
        Snake::ReqImReady req;
        req.set_userid(s.guest.userId);
        req.set_roomid(s.waitingRoom);
        req.set_ifready(value);
        ASSERT_TRUE(s.lobby.send(Cmd::ReqImReady, req));
    }

    // The next BroadUserReady s hears, as (user id, value).
    std::pair<int32_t, int> nextMark(Seated& s) {
        Received r;
        if (!s.lobby.waitFor(Cmd::BroadUserReady, r)) return {0, -99};
        const auto& m = *r.as<Snake::BroadUserReady>();
        return m.userid_size() == 1 && m.ifready_size() == 1 ? std::make_pair(m.userid(0), m.ifready(0))
                                                             : std::make_pair(0, -98);
    }

    TempDir dir;
    std::unique_ptr<InProcessServer> server;
};

TEST_F(SportTest, ThreePlayersStartWhenAllAreReadyAndAFreedSeatIsTakenAgain) {
    Seated a, b, c, d;
    const std::vector<int32_t> seenByA = sit(a);
    EXPECT_EQ(seenByA, std::vector<int32_t>{a.guest.userId});
    const std::vector<int32_t> seenByB = sit(b);
    EXPECT_EQ(seenByB, (std::vector<int32_t>{a.guest.userId, b.guest.userId}));
    Received r;
    ASSERT_TRUE(a.lobby.waitFor(Cmd::BroadWaitUser, r)) << "the others hear of the newcomer";
    EXPECT_EQ(r.as<Snake::BroadWaitUser>()->player(0).userid(), b.guest.userId);
    EXPECT_EQ(r.as<Snake::BroadWaitUser>()->roomid(), a.waitingRoom);
    EXPECT_EQ(sit(c).size(), 3u);
    EXPECT_EQ(c.waitingRoom, a.waitingRoom);

    // c leaves: its seat is free for d.
    ready(c, -1);
    EXPECT_EQ(nextMark(a), std::make_pair(c.guest.userId, -1));
    EXPECT_EQ(nextMark(b), std::make_pair(c.guest.userId, -1));
    const std::vector<int32_t> seenByD = sit(d);
    EXPECT_EQ(seenByD, (std::vector<int32_t>{a.guest.userId, b.guest.userId, d.guest.userId}));
    EXPECT_EQ(d.waitingRoom, a.waitingRoom);

    // Ready, not ready, ready again: every change is shown; the match waits for the last one.
    ready(a, 1);
    EXPECT_EQ(nextMark(b), std::make_pair(a.guest.userId, 1));
    ready(b, 1);
    ready(b, 0);
    ready(b, 1);
    EXPECT_EQ(nextMark(d), std::make_pair(a.guest.userId, 1));
    EXPECT_EQ(nextMark(d), std::make_pair(b.guest.userId, 1));
    EXPECT_EQ(nextMark(d), std::make_pair(b.guest.userId, 0));
    EXPECT_EQ(nextMark(d), std::make_pair(b.guest.userId, 1));
    ready(d, 1);

    for (Seated* s : {&a, &b, &d}) {
        SCOPED_TRACE(s->guest.userId);
        ASSERT_TRUE(s->lobby.waitFor(Cmd::RspSubServer, r));
        const Snake::RspSubServer sub = *r.as<Snake::RspSubServer>();
        EXPECT_EQ(sub.roomid(), a.waitingRoom);
        ASSERT_EQ(sub.robot_size(), 3) << "robots in the three free seats";
        std::set<int32_t> robotIds;
        for (const Snake::Robot& robot : sub.robot()) {
            EXPECT_LT(robot.robotid(), 0);
            robotIds.insert(robot.robotid());
        }
        EXPECT_EQ(robotIds.size(), 3u);

        TestClient room;
        Snake::RoomInit init;
        ASSERT_TRUE(enterRoom(room, s->guest.userId, 2, sub, init));
        EXPECT_EQ(init.roomid(), a.waitingRoom);
        EXPECT_EQ(init.roomtype(), 2);
        EXPECT_TRUE(init.has_limittime());
        int robotsInRoom = 0;
        for (const Snake::Snake& snake : init.snake()) robotsInRoom += robotIds.count(snake.userid()) ? 1 : 0;
        EXPECT_EQ(robotsInRoom, 3);
    }
    // A started match is no waiting room any more: a new player gets a new one.
    Seated e;
    sit(e);
    EXPECT_NE(e.waitingRoom, a.waitingRoom);
}

TEST_F(SportTest, ReadyForAnotherRoomClosesTheConnection) {
    Seated a, b;
    sit(a);
    sit(b);
    Snake::ReqImReady req;
    req.set_userid(a.guest.userId);
    req.set_roomid(a.waitingRoom + 1);
    req.set_ifready(1);
    ASSERT_TRUE(a.lobby.send(Cmd::ReqImReady, req));
    EXPECT_TRUE(a.lobby.waitForClose());
    // Its seat goes with its session.
    EXPECT_EQ(nextMark(b), std::make_pair(a.guest.userId, -1));
}

}  // namespace
