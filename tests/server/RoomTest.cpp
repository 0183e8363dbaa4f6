// Rooms over real frames: entering with the lobby's ticket, the snake's birth and the pacing of its
// moves, deaths into food, eating, rockets, moves only of snakes in view, the end of a timed room and the
// checks on every request of the match connection.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "CommandId.h"
#include "ServerClock.h"
#include "room/MatchReward.h"
#include "room/RoomServer.h"
#include "store/SqliteLobbyStore.h"
#include "store/SqliteStore.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;

namespace {

// One player: a lobby connection, logged in, and its match connection in a room.
struct Player {
    // The lobby session and the match run over two separate connections, and tests may close or
    // break one while checking the other.
    TestClient lobby;
    TestClient room;
    Guest guest;
    // The answer to the latest room entry. Its room id goes into later requests and is how
    // withWorld finds the room, so it has to be replaced when the player enters another room.
    Snake::RoomInit init;
};

// SetUp only fills in the options; each test calls start() itself, after changing whichever
// options it needs. The helpers below use server without a check, so start() has to come first.
class RoomTest : public ::testing::Test {
protected:
    // Takes a copy of the options, so changing the fixture's member after this call no longer
    // affects the server.
    void start(ServerOptions options) {
        server = std::make_unique<InProcessServer>(options);
        ASSERT_TRUE(server->started());
    }
    void SetUp() override { options = testOptions(dir.path()); }

    // Connects, logs in as a new guest and enters a room, but creates no snake: born() does that.
    // A player who has only joined still receives the room's broadcasts. A fatal failure in here
    // ends this helper, not the test that called it.
    void join(Player& p, int roomType = 0) {
        ASSERT_TRUE(p.lobby.connect(server->lobbyPort()));
        ASSERT_TRUE(loginGuest(p.lobby, p.guest));
        ASSERT_TRUE(joinRoom(p.lobby, p.room, p.guest.userId, roomType, p.init));
    }

    // Born at (x, y); returns after its BroadEnterRoom.
    void born(Player& p, float x, float y) {
        ASSERT_TRUE(sendBornPoint(p.room, p.init, x, y));
        Received r;
        // Births of other snakes in the room are broadcast too, so frames are skipped until one
        // names this player.
        while (p.room.waitFor(Cmd::BroadEnterRoom, r)) {
            if (r.as<Snake::BroadEnterRoom>()->snake().userid() == p.guest.userId) return;
        }
        FAIL() << "no BroadEnterRoom of the player's own snake";
    }

    // Runs fn on the world of the player's room, on the server's thread.
    void withWorld(const Player& p, const std::function<void(sim::World&)>& fn) {
        // The world changes on the server's thread, so the test may touch it only from there. The
        // call returns once fn has run, which is why callers can capture locals by reference and
        // read the results on the next line.
        server->onIoThread([&](GameServer& g) {
            Room* room = g.roomServer().findRoom(p.init.roomid());
            // Inside the lambda this ASSERT leaves only the lambda: fn is then not run, and
            // whatever it was to fill in stays as it was.
            ASSERT_NE(room, nullptr);
            fn(room->world());
        });
    }

    // The own snake's entries of the next n BroadMove frames that carry it.
    std::vector<Snake::Snake> ownMoves(Player& p, int n) {
        std::vector<Snake::Snake> out;
        Received r;
        // Stops early when waitFor fails, so the result can be shorter than n. Callers that index
        // into it check its size first.
        while (static_cast<int>(out.size()) < n && p.room.waitFor(Cmd::BroadMove, r)) {
            for (const Snake::Snake& s : r.as<Snake::BroadMove>()->snake()) {
                if (s.userid() == p.guest.userId) out.push_back(s);
            }
        }
        return out;
    }

    // Declared before server, and so destroyed after it: the server stops using the directory
    // before it is removed.
    TempDir dir;
    ServerOptions options;
    std::unique_ptr<InProcessServer> server;
};

TEST_F(RoomTest, EnteringWithTheLobbysTicketGivesTheRoomAndTheClock) {
    start(options);
    Player p;
    ASSERT_TRUE(p.lobby.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(p.lobby, p.guest));
    Snake::RspSubServer sub;
    ASSERT_TRUE(askForRoom(p.lobby, 0, sub));
    EXPECT_EQ(sub.ip(), "127.0.0.1");
    EXPECT_EQ(sub.port(), server->roomPort());
    EXPECT_FALSE(sub.data().empty());
    EXPECT_FALSE(sub.has_roomid()) << "only a sport match names its room to the client";

    ASSERT_TRUE(p.room.connect(static_cast<uint16_t>(sub.port())));
    // joinRoom does the entry for the other tests; here each step is done by hand, so the header
    // id has to be set before the first frame on this connection.
    p.room.headerUserId = p.guest.userId;
    Snake::TimeStamp stamp;
    // Sent with 0 and before entering the room: the answer carries the server's own clock, and it
    // is given although this connection has not shown a ticket yet.
    stamp.set_timestamp(0);
    ASSERT_TRUE(p.room.send(Cmd::TimeStamp, stamp));
    Received r;
    ASSERT_TRUE(p.room.waitFor(Cmd::TimeStamp, r));
    EXPECT_GT(r.as<Snake::TimeStamp>()->timestamp(), 0);

    ASSERT_TRUE(enterRoom(p.room, p.guest.userId, 0, sub, p.init));
    EXPECT_EQ(p.init.roomtype(), 0);
    EXPECT_GT(p.init.width(), 1000);
    EXPECT_GT(p.init.height(), 1000);
    EXPECT_GT(p.init.food_size(), 0);
    // Every snake in the room comes with a player record, so the two lists have the same length.
    EXPECT_EQ(p.init.snake_size(), p.init.player_size());
    EXPECT_FALSE(p.init.has_limittime()) << "an endless room has no time limit";
}

TEST_F(RoomTest, ATicketThatIsNotTheSessionsOwnIsRefused) {
    start(options);
    Player owner, other;
    ASSERT_TRUE(owner.lobby.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(owner.lobby, owner.guest));
    ASSERT_TRUE(other.lobby.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(other.lobby, other.guest));
    Snake::RspSubServer sub;
    ASSERT_TRUE(askForRoom(owner.lobby, 0, sub));

    struct Case {
        const char* name;
        int32_t userId;
        int roomType;
        std::string data;
    };
    std::string flipped = sub.data();
    // Changes the lowest bit of the third byte, so the data keeps its length and only one bit
    // differs from the ticket that was issued.
    flipped[2] ^= 1;
    // In the first case header and field both name the other player, who is really logged in, so
    // only the ticket's owner does not match. In the third the ticket is untouched but was issued
    // for room type 0, not 1.
    const Case cases[] = {
        {"another player's ticket", other.guest.userId, 0, sub.data()},
        {"a changed ticket", owner.guest.userId, 0, flipped},
        {"another room type", owner.guest.userId, 1, sub.data()},
        {"no ticket", owner.guest.userId, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own connection, so one refusal cannot influence the next.
        TestClient room;
        ASSERT_TRUE(room.connect(static_cast<uint16_t>(sub.port())));
        room.headerUserId = c.userId;
        Snake::ReqEnterRoom req;
        req.set_userid(c.userId);
        req.set_roomtype(c.roomType);
        req.set_data(c.data);
        ASSERT_TRUE(room.send(Cmd::ReqSubSrvEnterRoom, req));
        Received r;
        bool gotRoom = false;
        while (room.next(r)) gotRoom |= r.cmdId == Cmd::RoomInit;
        EXPECT_FALSE(gotRoom);
    }
    // The same ticket was presented three times above, twice untouched and once with a bit
    // changed. It still admits its owner, so a refused attempt does not use it up.
    Snake::RoomInit init;
    EXPECT_TRUE(enterRoom(owner.room, owner.guest.userId, 0, sub, init)) << "the ticket itself still works";
}

TEST_F(RoomTest, ASnakeStepsTwentyThreeUnitsEveryNinetyTwoMillisecondsAndTwiceAsOftenBoosted) {
    start(options);
    Player p;
    join(p);
    born(p, 1600, 1600);
    const std::vector<Snake::Snake> plain = ownMoves(p, 6);
    ASSERT_EQ(plain.size(), 6u);
    // Six moves give five differences. The distance is taken over both axes, so the check holds
    // whatever direction the snake was born facing. 23 units in 92 ms make 0.25 units per
    // millisecond.
    for (size_t i = 1; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].nexttimeval() - plain[i - 1].nexttimeval(), 92);
        const float dx = plain[i].nextpos().x() - plain[i - 1].nextpos().x();
        const float dy = plain[i].nextpos().y() - plain[i - 1].nextpos().y();
        EXPECT_NEAR(std::hypot(dx, dy), 23.f, 0.01f);
    }

    withWorld(p, [&](sim::World& w) { w.debugSetMass(p.guest.userId, 400); });
    ASSERT_TRUE(sendControl(p.room, p.init, 0.f, true));
    // Past the steps announced before the boost reached the world.
    std::vector<Snake::Snake> boosted = ownMoves(p, 10);
    ASSERT_EQ(boosted.size(), 10u);
    int halfSteps = 0;
    // Ten moves were collected and the first four intervals are ignored, as they may still be
    // plain steps. The five left, i from 5 to 9, must each be 46 ms, half of 92, which is why the
    // count has to be exactly 5.
    for (size_t i = 5; i < boosted.size(); ++i) {
        halfSteps += boosted[i].nexttimeval() - boosted[i - 1].nexttimeval() == 46;
    }
    EXPECT_EQ(halfSteps, 5);
}

TEST_F(RoomTest, AWallDeathTurnsTheSnakeIntoFood) {
    start(options);
    Player p;
    join(p);
    float minX, minY, maxX, maxY;
    // The edges of the area a snake may be born in are read from the world, so the test does not
    // depend on the field's size. Five units inside the left edge is still a valid birth point,
    // and the wall is only a few steps away.
    withWorld(p, [&](sim::World& w) { w.bornBand(minX, minY, maxX, maxY); });
    born(p, minX + 5, 1600);
    // An angle of pi points toward smaller x, straight at the left wall.
    ASSERT_TRUE(sendControl(p.room, p.init, static_cast<float>(M_PI), false));

    Received r;
    bool died = false;
    bool remains = false;
    // Reads every frame in order with next() and stops at the death. Food counts only if its frame
    // came earlier, which is how the test proves that the remains are sent before the death.
    while (!died && p.room.next(r)) {
        if (r.cmdId == Cmd::BroadFood) {
            for (const Snake::Food& f : r.as<Snake::BroadFood>()->food()) remains |= f.point().x() < minX + 60;
        }
        if (r.cmdId == Cmd::BroadSnakeDie) {
            const auto& die = *r.as<Snake::BroadSnakeDie>();
            // Victims and murderers are parallel lists, so the index of the one is used to read
            // the other.
            ASSERT_EQ(die.userid_size(), die.murderid_size());
            for (int i = 0; i < die.userid_size(); ++i) {
                if (die.userid(i) == p.guest.userId) {
                    died = true;
                    EXPECT_EQ(die.murderid(i), 0) << "a wall has no murderer";
                }
            }
        }
    }
    EXPECT_TRUE(died);
    EXPECT_TRUE(remains) << "food where it died, sent before its death";
}

// A life that ends earns gold for its mass and kills: stored with the result and told to the player's match
// connection, which the game adds to its count.
TEST_F(RoomTest, AFinishedLifeEarnsGoldThatIsStoredAndToldToThePlayer) {
    start(options);
    Player p;
    join(p);
    // Starts at -1, a value no account is expected to hold, so a read that did not happen would
    // show in the comparison at the end.
    int32_t goldBefore = -1;
    // The store is read on the server's thread, which also writes to it. The account surely
    // exists, because join() has just logged it in.
    server->onIoThread([&](GameServer& g) { goldBefore = g.store().loadAccount(p.guest.userId)->gold; });
    float minX, minY, maxX, maxY;
    withWorld(p, [&](sim::World& w) { w.bornBand(minX, minY, maxX, maxY); });
    born(p, minX + 5, 1600);
    ASSERT_TRUE(sendControl(p.room, p.init, static_cast<float>(M_PI), false));
    Received r;
    ASSERT_TRUE(p.room.waitFor(Cmd::BroadGoldChange, r));
    const int32_t earned = r.as<Snake::BroadGoldChange>()->money();
    // A lower bound and not an exact amount, since the snake may eat on its way to the wall.
    // gold(60, 0) is 6.
    EXPECT_GE(earned, MatchReward::gold(60, 0)) << "a new snake's mass earns some";
    int32_t goldAfter = -1;
    // Read after the message has arrived: by then the gold must already be in the store, so the
    // player is never told of gold that was not recorded.
    server->onIoThread([&](GameServer& g) { goldAfter = g.store().loadAccount(p.guest.userId)->gold; });
    EXPECT_EQ(goldAfter, goldBefore + earned);

    struct Case {
        int32_t mass, kills, gold;
    };
    // The cases fit a tenth of the mass, rounded down, plus ten for each kill: 1234 gives 123, and
    // 60 with two kills gives 6 + 20 = 26. Negative mass or kills earn nothing and never take gold
    // away.
    const Case rule[] = {{60, 0, 6}, {1234, 0, 123}, {60, 2, 26}, {0, 0, 0}, {-5, -1, 0}};
    for (const Case& c : rule) EXPECT_EQ(MatchReward::gold(c.mass, c.kills), c.gold) << c.mass << " " << c.kills;
}

TEST_F(RoomTest, EatingFoodInThePathIsBroadcast) {
    start(options);
    // The watcher joins but is never born, so the broadcast is seen to reach members without a
    // snake too.
    Player p, watcher;
    join(p);
    join(watcher);
    born(p, 1600, 1600);
    ASSERT_TRUE(sendControl(p.room, p.init, 0.f, false));
    int32_t foodId = 0;
    // Looking up the snake and placing the food happen in one call on the server's thread, so the
    // snake cannot take a step in between.
    withWorld(p, [&](sim::World& w) {
        sim::SnakeView v;
        ASSERT_TRUE(w.snakeView(p.guest.userId, v));
        // The food lies 80 units further along x, the direction steered to above. At 23 units a
        // step the snake covers that in about four steps, some 370 ms.
        foodId = w.debugAddFood({v.nextpos.x + 80, v.nextpos.y}, 3, 1);
    });
    Received r;
    bool eaten = false;
    // The snake may eat other food first, so frames are read until one lists the id that was
    // placed.
    while (!eaten && watcher.room.waitFor(Cmd::BroadSnakeEat, r)) {
        const auto& eat = *r.as<Snake::BroadSnakeEat>();
        for (int id : eat.foodid()) {
            if (id == foodId) {
                eaten = true;
                EXPECT_EQ(eat.userid(), p.guest.userId);
            }
        }
    }
    EXPECT_TRUE(eaten) << "every member hears of it";
}

TEST_F(RoomTest, ARocketKillNamesItsShooter) {
    // Only the two players, no robot (a fill counts robots in, and one joins before the second player
    // does) and no gear: either could end the case or fire a rocket of its own before ours flies.
    options.roomFill = 0;
    // The options must be changed before start(), which copies them.
    options.gearCount = 0;
    start(options);
    Player shooter, target;
    join(shooter);
    join(target);
    born(shooter, 1000, 1000);
    born(target, 1000, 2000);
    ASSERT_TRUE(sendControl(shooter.room, shooter.init, 0.f, false));
    ASSERT_TRUE(sendControl(target.room, target.init, 0.f, false));
    // Past both snakes' creation invincibility.
    ownMoves(shooter, 36);
    // The 36 moves waited for above take about 3.3 seconds at 92 ms each. The target is then moved
    // in a single call on the server's thread, so the positions still fit the shooter's when its
    // rocket is granted.
    withWorld(shooter, [&](sim::World& w) {
        sim::SnakeView s;
        ASSERT_TRUE(w.snakeView(shooter.guest.userId, s));
        // The target runs ahead on the shooter's line, its tail well clear of the shooter's head.
        std::vector<sim::Vec2> body;
        // The first point is the head, 300 units ahead of the shooter, and the others follow at 23
        // units each: 277, 254, 231 and 208. With heading 0 the target moves away from the shooter
        // along the same line.
        for (int i = 0; i < 5; ++i) body.push_back({s.nextpos.x + 300 - 23.f * i, s.nextpos.y});
        ASSERT_TRUE(w.debugSetBody(target.guest.userId, body, 0.f));
        // Exactly one rocket is granted, so the second request further down finds none left.
        ASSERT_TRUE(w.debugGivePowerUp(shooter.guest.userId, sim::Prop_Bullet, 1));
    });
    Snake::ReqUseProper fire;
    fire.set_userid(shooter.guest.userId);
    fire.set_propertype(sim::Prop_Bullet);
    fire.set_roomtype(0);
    fire.set_roomid(shooter.init.roomid());
    ASSERT_TRUE(shooter.room.send(Cmd::ReqUseProper, fire));

    Received r;
    // Watched on the target's connection, so the shot and the hit are seen to reach a member other
    // than the shooter.
    ASSERT_TRUE(target.room.waitFor(Cmd::BroadShotBullet, r));
    const Snake::Bullet bullet = r.as<Snake::BroadShotBullet>()->bullet();
    EXPECT_EQ(bullet.userid(), shooter.guest.userId);
    ASSERT_TRUE(target.room.waitFor(Cmd::BulletBoomPoint, r));
    // The ids tie the explosion to this very shot, and its user id names the victim, while the
    // bullet's user id above names the shooter.
    EXPECT_EQ(r.as<Snake::BulletBoomPoint>()->bulletid(), bullet.bulletid());
    EXPECT_EQ(r.as<Snake::BulletBoomPoint>()->userid(), target.guest.userId);

    // The boom already removes the victim on every screen: no BroadSnakeDie repeats it.
    Snake::ReqUseProper again = fire;
    ASSERT_TRUE(shooter.room.send(Cmd::ReqUseProper, again)) << "a rocket not held does nothing";
    // Collects what arrives within 300 ms, so both absences are checked at once: no second shot
    // and no death message for the victim. Deaths of other snakes would be allowed.
    const std::vector<Received> later = target.room.drain(std::chrono::milliseconds(300));
    for (const Received& f : later) {
        EXPECT_NE(f.cmdId, Cmd::BroadShotBullet);
        if (f.cmdId != Cmd::BroadSnakeDie) continue;
        for (int id : f.as<Snake::BroadSnakeDie>()->userid()) EXPECT_NE(id, target.guest.userId);
    }
}

TEST_F(RoomTest, MovesCarryOnlyTheSnakesNearAPlayersView) {
    start(options);
    Player near1, near2, far;
    join(near1);
    join(near2);
    join(far);
    // near1 and near2 start 200 units apart. The far snake starts 2200 units away on each axis,
    // too far to come into view within the few frames that are read.
    born(near1, 500, 500);
    born(near2, 700, 500);
    born(far, 2700, 2700);
    bool sawNeighbour = false;
    Received r;
    // The far snake must be missing from every frame read, while seeing the neighbour once is
    // enough. The limit of 20 keeps the loop from running as long as the match does.
    for (int frames = 0; frames < 20 && near1.room.waitFor(Cmd::BroadMove, r); ++frames) {
        for (const Snake::Snake& s : r.as<Snake::BroadMove>()->snake()) {
            EXPECT_NE(s.userid(), far.guest.userId);
            sawNeighbour |= s.userid() == near2.guest.userId;
        }
    }
    EXPECT_TRUE(sawNeighbour);
}

TEST_F(RoomTest, RequestsOutsideTheSessionCloseTheMatchConnection) {
    start(options);
    struct Case {
        const char* name;
        std::function<void(Player&)> send;
    };
    // Each request is wrong in one respect and sent on a connection that entered its room
    // properly, so the close is caused by the request and not by the entry.
    const Case cases[] = {
        {"steering in another room",
         [](Player& p) {
             Snake::RoomInit other = p.init;
             other.set_roomid(p.init.roomid() + 1);
             sendControl(p.room, other, 0.f, false);
         }},
        {"steering angle not a number",
         [](Player& p) { sendControl(p.room, p.init, std::numeric_limits<float>::quiet_NaN(), false); }},
        {"born point outside the field", [](Player& p) { sendBornPoint(p.room, p.init, -50.f, 100.f); }},
        {"header of another user",
         [](Player& p) {
             p.room.headerUserId = p.guest.userId + 1;
             sendControl(p.room, p.init, 0.f, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, since the previous one's match connection has been closed.
        Player p;
        join(p);
        c.send(p);
        EXPECT_TRUE(p.room.waitForClose());
        EXPECT_TRUE(p.lobby.isConnected()) << "the lobby session is not the match connection";
    }
}

TEST_F(RoomTest, LeavingByRequestOrByDroppingTheConnectionIsBroadcast) {
    start(options);
    struct Case {
        const char* name;
        bool request;
    };
    // Both ways of leaving must look the same to those who stay: the exit request is sent on a
    // connection that remains open, while the drop sends no request at all.
    for (const Case& c : {Case{"ReqExitRoom", true}, Case{"dropped connection", false}}) {
        SCOPED_TRACE(c.name);
        Player leaver, stayer;
        join(leaver);
        join(stayer);
        born(leaver, 900, 900);
        if (c.request) {
            Snake::ReqExitRoom exit;
            exit.set_userid(leaver.guest.userId);
            exit.set_roomid(leaver.init.roomid());
            exit.set_roomtype(leaver.init.roomtype());
            ASSERT_TRUE(leaver.room.send(Cmd::ReqExitRoom, exit));
        } else {
            leaver.room.close();
        }
        Received r;
        bool gone = false;
        // Other players' exits may arrive first, such as those of the previous round, so the loop
        // goes on until the leaver's own id appears.
        while (!gone && stayer.room.waitFor(Cmd::BroadExitRoom, r)) {
            for (int id : r.as<Snake::BroadExitRoom>()->userid()) gone |= id == leaver.guest.userId;
        }
        EXPECT_TRUE(gone);
    }
}

TEST_F(RoomTest, PlacesHeldForPlayersOnTheirWayCountAgainstARoomsCapacity) {
    // With two places, the first two answers from the lobby already fill the room, although nobody
    // has entered it yet.
    options.roomCapacity = 2;
    start(options);
    Player players[3];
    Snake::RspSubServer subs[3];
    // All three are sent before any arrives: the third must not be sent to the full room.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(players[i].lobby.connect(server->lobbyPort()));
        ASSERT_TRUE(loginGuest(players[i].lobby, players[i].guest));
        ASSERT_TRUE(askForRoom(players[i].lobby, 0, subs[i]));
    }
    // Only now do the players arrive. The first two find the places kept for them in one room, and
    // the third was directed to another when it asked.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(enterRoom(players[i].room, players[i].guest.userId, 0, subs[i], players[i].init));
    }
    EXPECT_EQ(players[0].init.roomid(), players[1].init.roomid());
    EXPECT_NE(players[2].init.roomid(), players[0].init.roomid());
}

TEST_F(RoomTest, ATimedRoomEndsWithTimeUpAndRecordsTheMatch) {
    // Keeps the match short enough to wait for. The limit reaches the client in milliseconds as
    // the time still left, hence at most 2000.
    options.matchSeconds = 2;
    start(options);
    Player p;
    // Room type 1 is the timed one; the default type 0 used by the other tests has no end.
    join(p, 1);
    EXPECT_TRUE(p.init.has_limittime());
    EXPECT_LE(p.init.limittime(), 2000);
    born(p, 1600, 1600);
    ASSERT_TRUE(sendControl(p.room, p.init, 1.f, false));
    Received r;
    ASSERT_TRUE(p.room.waitFor(Cmd::BroadAllTimeUp, r));
    EXPECT_TRUE(r.as<Snake::BroadAllTimeUp>()->ifend());

    // The day's best of the timed rooms is now this player.
    Snake::RspSubServer sub;
    // The answer to a room request also carries the day's best of that room type, so asking again
    // shows what was recorded when the match ended.
    ASSERT_TRUE(askForRoom(p.lobby, 1, sub));
    EXPECT_EQ(sub.bestid(), p.guest.userId);
    EXPECT_EQ(sub.bestname(), "Guest" + std::to_string(p.guest.userId));
    // 60 is the mass of a new snake, so the result of a snake that lived to the end cannot be
    // lower.
    EXPECT_GE(sub.bestmess(), 60);
    // The server is stopped before the test opens the same database file, so the numbers below are
    // read from what it left on disk.
    server->stop();
    std::string error;
    auto store = SqliteStore::open(options.dataDir + "/" + SqliteStore::kFileName, error);
    ASSERT_TRUE(store) << error;
    const std::optional<Account> account = store->loadAccount(p.guest.userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->matches, 1);
    // After a single match the account's total and the day's best come from the same result, so
    // they must be equal.
    EXPECT_EQ(account->totalMass, sub.bestmess());
}

}  // namespace

// The client interpolates a snake's head toward nextpos over nexttimeval minus the message's timeval (it
// adds the message's age): whatever the phase its step fell due at, that is one full step period.
TEST_F(RoomTest, EachMoveReachesItsPositionOneStepPeriodAfterTheMessage) {
    start(options);
    Player p;
    join(p);
    born(p, 1600, 1600);
    struct Case {
        const char* name;
        bool boost;
        int64_t stepMs;
    };
    // The plain case has to run first: the boost is never switched off again, so the second case
    // builds on the state the first one leaves.
    for (const Case& c : {Case{"plain", false, 92}, Case{"boosted", true, 46}}) {
        SCOPED_TRACE(c.name);
        if (c.boost) {
            withWorld(p, [&](sim::World& w) { w.debugSetMass(p.guest.userId, 400); });
            ASSERT_TRUE(sendControl(p.room, p.init, 0.f, true));
        }
        int checked = 0;
        Received r;
        // Ends after six checked moves, after 200 frames or when no more frames come, whichever is
        // first.
        for (int frames = 0; checked < 6 && frames < 200 && p.room.waitFor(Cmd::BroadMove, r); ++frames) {
            const auto& move = *r.as<Snake::BroadMove>();
            const Snake::Snake* own = nullptr;
            for (const Snake::Snake& s : move.snake()) {
                // Points into the message held by r, so it is valid only until the next waitFor
                // replaces that message.
                if (s.userid() == p.guest.userId) own = &s;
            }
            // Until the boost reaches the world, the steps announced are still plain ones.
            if (!own || (c.boost && own->nexttimeval() - move.timeval() != c.stepMs && checked == 0)) continue;
            // A move sent at 1000 must give 1092 as its next time, or 1046 when boosted. Plain
            // steps are skipped only until the first boosted one has been counted; after that a
            // different period fails here.
            EXPECT_EQ(own->nexttimeval() - move.timeval(), c.stepMs);
            ++checked;
        }
        // Without this the loop could end with nothing compared and the case would still pass.
        EXPECT_EQ(checked, 6);
    }
}

// A solo player who leaves and plays again re-enters with the same ticket on the same connection; its
// room closed with its last member, so the ticket (still good) takes it to a room of the same type.
TEST_F(RoomTest, AGoodTicketReenteredAfterItsRoomClosedGivesAFreshRoom) {
    start(options);
    Player p, other;
    ASSERT_TRUE(p.lobby.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(p.lobby, p.guest));
    ASSERT_TRUE(other.lobby.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(other.lobby, other.guest));
    Snake::RspSubServer sub;
    ASSERT_TRUE(askForRoom(p.lobby, 0, sub));
    ASSERT_TRUE(enterRoom(p.room, p.guest.userId, 0, sub, p.init));
    // Kept apart because p.init is overwritten by the second entry.
    const int32_t closedRoom = p.init.roomid();

    Snake::ReqExitRoom exit;
    exit.set_userid(p.guest.userId);
    exit.set_roomid(closedRoom);
    exit.set_roomtype(0);
    ASSERT_TRUE(p.room.send(Cmd::ReqExitRoom, exit));
    bool closed = false;
    // The server handles the exit in its own time, so the room is looked up every 10 ms, 500 times
    // at most, or about five seconds. The lookup runs on the server's thread, where rooms come and
    // go.
    for (int i = 0; i < 500 && !closed; ++i) {
        server->onIoThread([&](GameServer& g) { closed = g.roomServer().findRoom(closedRoom) == nullptr; });
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(closed) << "the room of its only player closes";

    std::string expired, flipped = sub.data();
    flipped[2] ^= 1;
    server->onIoThread([&](GameServer& g) {
        // Issued by the server's own signer for the right player, the closed room and its type,
        // but ending one millisecond ago. Its signature is therefore good and only the time can be
        // the reason for refusing it.
        expired = g.tickets().issue(Ticket{p.guest.userId, closedRoom, 0, ServerClock::wallMs() - 1, 0, {}});
    });
    struct Refused {
        const char* name;
        int32_t userId;
        std::string data;
    };
    const Refused refused[] = {
        {"another player with the ticket", other.guest.userId, sub.data()},
        {"a changed ticket", p.guest.userId, flipped},
        {"an expired ticket", p.guest.userId, expired},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        // The refused attempts use connections of their own, so p.room stays open for the re-entry
        // below.
        TestClient room;
        ASSERT_TRUE(room.connect(static_cast<uint16_t>(sub.port())));
        room.headerUserId = c.userId;
        Snake::ReqEnterRoom req;
        req.set_userid(c.userId);
        req.set_roomtype(0);
        req.set_data(c.data);
        ASSERT_TRUE(room.send(Cmd::ReqSubSrvEnterRoom, req));
        Received r;
        bool gotRoom = false;
        while (room.next(r)) gotRoom |= r.cmdId == Cmd::RoomInit;
        EXPECT_FALSE(gotRoom);
    }

    // As on a first entry: the clock, then the room.
    Snake::TimeStamp stamp;
    stamp.set_timestamp(0);
    Snake::ReqEnterRoom again;
    again.set_userid(p.guest.userId);
    again.set_roomtype(0);
    again.set_data(sub.data());
    // Both frames go out on the connection that was used before the exit. The ticket is the one
    // from the first entry; the lobby is not asked again.
    ASSERT_TRUE(p.room.send(Cmd::TimeStamp, stamp));
    ASSERT_TRUE(p.room.send(Cmd::ReqSubSrvEnterRoom, again));
    Received r;
    ASSERT_TRUE(p.room.waitFor(Cmd::TimeStamp, r));  // past the room's frames sent before the exit
    EXPECT_GT(r.as<Snake::TimeStamp>()->timestamp(), 0);
    ASSERT_TRUE(p.room.waitFor(Cmd::RoomInit, r));
    // The new room's id must replace the closed one's: the lookup below and born() both take it
    // from p.init.
    p.init = *r.as<Snake::RoomInit>();
    EXPECT_EQ(p.init.roomtype(), 0);
    EXPECT_GT(p.init.food_size(), 0);
    server->onIoThread([&](GameServer& g) {
        Room* room = g.roomServer().findRoom(p.init.roomid());
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->hasMember(p.guest.userId));
        // The player is the only member, so the room was opened for this entry and the earlier
        // stay left nobody behind in it.
        EXPECT_EQ(room->memberCount(), 1);
    });
    // Being born shows that the new room can really be played in, not just that it was announced.
    born(p, 1600, 1600);
}

// A snake wears what its account owns when it is set up: a skin and a trail rented until a moment are worn
// by a snake born before it, and a snake born at it or later goes back to the default skin and no trail,
// in its BroadEnterRoom's snake and player records alike. The room's wall clock is the test's.
TEST_F(RoomTest, ARentalThatHasEndedIsTakenOffTheSnakeBornAfterIt) {
    // A fixed moment works because the room's clock is set by the test, so the day on which the
    // test runs makes no difference to the room.
    constexpr int64_t kRentalEndMs = 1900000000000;  // on the wall clock, ms since the epoch
    constexpr int32_t kRentedSkin = 2;
    constexpr int32_t kRentedTrail = 500;
    struct Case {
        const char* name;
        int64_t wallNowMs;
        int32_t skin;
        int32_t trail;
    };
    // The end itself is no longer part of the rental: one millisecond before it the skin and trail
    // are worn, at exactly that moment they are gone. 86400000 ms is one day.
    const Case cases[] = {
        {"rental running", kRentalEndMs - 1, kRentedSkin, kRentedTrail},
        {"rental ending now", kRentalEndMs, 0, 0},
        {"rental ended a day ago", kRentalEndMs + 86400000, 0, 0},
    };
    start(options);
    // Atomic because the test writes it while the server's thread reads it. Shared because the
    // server outlives the test body: the clock function holds its own reference, so the value
    // still exists after this local is gone.
    auto wallNow = std::make_shared<std::atomic<int64_t>>(0);
    server->onIoThread([&](GameServer& g) { g.roomServer().setWallClock([wallNow] { return wallNow->load(); }); });
    std::string error;
    // A second handle on the database the running server uses, so purchases can be entered
    // directly with chosen times.
    std::unique_ptr<SqliteLobbyStore> store = SqliteLobbyStore::open(options.dataDir + "/" + SqliteStore::kFileName, error);
    ASSERT_NE(store, nullptr) << error;

    // Held by pointer so that p stays valid when the vector grows, and so that earlier players
    // keep their connections until the test ends.
    std::vector<std::unique_ptr<Player>> players;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the player joins and is born, so the whole setup of the snake sees this
        // case's time.
        wallNow->store(c.wallNowMs);
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        ASSERT_TRUE(p.lobby.connect(server->lobbyPort()));
        ASSERT_TRUE(loginGuest(p.lobby, p.guest));
        // Both articles are bought as of one second before the rental ends, in every case, so the
        // purchase itself is valid. Only the room's clock differs between the cases.
        for (int32_t article : {kRentedSkin, kRentedTrail})
            ASSERT_EQ(store->buyArticle(p.guest.userId, article, 0, kRentalEndMs, kRentalEndMs - 1000),
                      LobbyStore::Purchase::Bought);
        // Buying does not put an article on, so both are also chosen to be worn. This is done
        // before the player enters the room, so that it is in the store when the snake is set up.
        ASSERT_TRUE(store->wearSkin(p.guest.userId, kRentedSkin));
        ASSERT_TRUE(store->wearEffect(p.guest.userId, kRentedTrail));
        ASSERT_TRUE(joinRoom(p.lobby, p.room, p.guest.userId, 0, p.init));
        ASSERT_TRUE(sendBornPoint(p.room, p.init, 1500, 1500));
        Received r;
        // Points into the message in r, so r must not be read into again until the checks below
        // are done. The loop stops at the first match and leaves it alone.
        const Snake::BroadEnterRoom* own = nullptr;
        while (!own && p.room.waitFor(Cmd::BroadEnterRoom, r))
            if (r.as<Snake::BroadEnterRoom>()->snake().userid() == p.guest.userId) own = r.as<Snake::BroadEnterRoom>();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->snake().skin(), c.skin);
        EXPECT_EQ(own->snake().has_vision_status(), c.trail != 0) << "a snake without a trail carries no trail field";
        EXPECT_EQ(own->snake().vision_status(), c.trail);
        // The same values are sent a second time in the player record, and both copies have to
        // agree, or the snake would look different depending on which one is read.
        EXPECT_EQ(own->player().curskin(), c.skin);
        EXPECT_EQ(own->player().curvision(), c.trail);
    }
}
