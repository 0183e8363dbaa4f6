// Several processes: room servers of their own registering in a real Redis, a lobby sending players to
// the least-loaded live one, tickets checked across processes, and a room server that dies: its players
// lose their match connection and the lobby stops sending players there once its registration expires.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>

#include "CommandId.h"
#include "LoopbackPort.h"
#include "RedisServer.h"
#include "ServerClock.h"
#include "cluster/RedisClient.h"
#include "cluster/RoomDirectory.h"
#include "cluster/RoomServerRecord.h"
#include "room/Ticket.h"
#include "store/SqliteStore.h"
#include "support/ClusterSteps.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;
using testsupport::RedisServer;

namespace {

bool redisCommand(const RedisServer& redis, const std::vector<std::string>& args, RedisClient::Reply& reply) {
    RedisClient client(redis.host(), static_cast<uint16_t>(redis.port()));
    std::string error;
    const bool ok = client.command(args, reply, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

}  // namespace

TEST(ClusterOptionsTest, SplitRolesNeedTheRegistryAndTheSharedKey) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {"one process, as before", {}, nullptr},
        {"a lobby", {"--role", "lobby", "--redis", "10.0.0.5:6379", "--ticket-key-file", "k"}, nullptr},
        {"a room server of two types", {"--role", "room", "--redis", "r:1", "--ticket-key-file", "k", "--room-types", "0,1"},
         nullptr},
        {"a lobby without Redis", {"--role", "lobby", "--ticket-key-file", "k"}, "--role lobby needs --redis HOST:PORT"},
        {"a room server without Redis", {"--role", "room", "--ticket-key-file", "k"}, "--role room needs --redis"},
        {"a room server without the key", {"--role", "room", "--redis", "r:1"}, "--role room needs --ticket-key-file"},
        {"no such role", {"--role", "proxy"}, "bad role 'proxy'"},
        {"Redis without a port", {"--role", "lobby", "--redis", "r", "--ticket-key-file", "k"}, "bad address 'r'"},
        {"Redis port zero", {"--role", "lobby", "--redis", "r:0", "--ticket-key-file", "k"}, "bad address 'r:0'"},
        {"Redis for one process", {"--redis", "r:1"}, "--redis is for --role lobby or room"},
        {"a room type twice", {"--room-types", "1,1"}, "bad room types"},
        {"no such room type", {"--room-types", "0,3"}, "bad room types"},
        {"an empty list", {"--room-types", ","}, "bad room types"},
        {"HTTP on a room server", {"--role", "room", "--redis", "r:1", "--ticket-key-file", "k", "--http-port", "0"},
         "--http-port is served by the lobby"},
    };
    for (const Case& c : cases) {
        ServerOptions o;
        std::string error;
        const bool ok = o.parse(c.args, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
    ServerOptions o;
    std::string error;
    ASSERT_TRUE(o.parse({"--role", "room", "--redis", "cache.local:6380", "--ticket-key-file", "k", "--room-types", "2,0"},
                        error));
    EXPECT_EQ(o.role, ServerOptions::Role::Room);
    EXPECT_EQ(o.redisHost, "cache.local");
    EXPECT_EQ(o.redisPort, 6380);
    EXPECT_EQ(o.roomTypes, (std::vector<int>{2, 0}));
    EXPECT_FALSE(o.servesLobby());
}

TEST(ClusterTicketTest, AKeyFileSignsForEveryProcessThatReadsIt) {
    TempDir dir;
    const std::string key = writeTicketKey(dir);
    std::string error;
    auto lobby = TicketSigner::fromKeyFile(key, error);
    auto room = TicketSigner::fromKeyFile(key, error);
    ASSERT_TRUE(lobby && room) << error;
    const int64_t now = ServerClock::wallMs();
    const std::string data = lobby->issue(Ticket{42, 0, 1, now + TicketSigner::kLifetimeMs, 0, {}});
    const std::optional<Ticket> checked = room->check(data, now);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->userId, 42);
    EXPECT_EQ(checked->roomType, 1);

    std::ofstream(dir.file("other.key")) << "another deployment's key, not ours";
    auto other = TicketSigner::fromKeyFile(dir.file("other.key"), error);
    ASSERT_TRUE(other) << error;
    EXPECT_FALSE(other->check(data, now)) << "a room server with another key refuses the ticket";

    std::ofstream(dir.file("short.key")) << "too short\n";
    EXPECT_FALSE(TicketSigner::fromKeyFile(dir.file("short.key"), error));
    EXPECT_NE(error.find("fewer than 16 bytes"), std::string::npos) << error;
    EXPECT_EQ(error.find("too short"), std::string::npos) << "the key itself is never in a message";
    EXPECT_FALSE(TicketSigner::fromKeyFile(dir.file("missing.key"), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(ClusterTicketTest, ASportTicketCarriesItsMatchAndAnyChangeVoidsIt) {
    TicketSigner signer(std::string("a key for this case only, 32 b."));
    const int64_t now = ServerClock::wallMs();
    Ticket t{7, (1 << 30) + 3, 2, now + 1000, 0, {}};
    t.players = 2;
    t.robots = {{-3, 5, 0, "Robot 3"}, {-4, 12, 501, std::string(300, 'n')}};
    const std::string data = signer.issue(t);
    const std::optional<Ticket> back = signer.check(data, now);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->roomId, t.roomId);
    EXPECT_EQ(back->players, 2);
    ASSERT_EQ(back->robots.size(), 2u);
    EXPECT_EQ(back->robots[0].nickname, "Robot 3");
    EXPECT_EQ(back->robots[1].vision, 501);
    EXPECT_EQ(back->robots[1].nickname.size(), Ticket::kMaxNameBytes) << "names are cut, not overflowed";
    for (size_t at : {size_t(0), size_t(21), size_t(30), data.size() - 1}) {
        std::string changed = data;
        changed[at] ^= 0x40;
        EXPECT_FALSE(signer.check(changed, now)) << "byte " << at;
    }
    EXPECT_FALSE(signer.check(data.substr(0, data.size() - 1), now));
    EXPECT_FALSE(signer.check(data + std::string(2000, 'x'), now));
    EXPECT_FALSE(signer.check(data, now + 1001)) << "expired";
    const std::optional<Ticket> plain = signer.check(signer.issue(Ticket{7, 0, 0, now + 1000, 0, {}}), now);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->players, 0);
    EXPECT_TRUE(plain->robots.empty());
}

TEST(RoomDirectoryTest, PicksTheLeastLoadedLiveServerOfTheType) {
    RedisServer redis;
    ASSERT_TRUE(redis.start());
    auto record = [](const std::string& host, std::vector<int> types, int load) {
        RoomServerRecord r;
        r.host = host;
        r.port = 21001;
        r.roomTypes = std::move(types);
        r.load = load;
        return r;
    };
    RedisClient::Reply reply;
    for (const RoomServerRecord& r : {record("10.1.0.1", {0, 1}, 5), record("10.1.0.2", {0}, 2),
                                      record("10.1.0.3", {1, 2}, 9)}) {
        ASSERT_TRUE(redisCommand(redis, {"SET", r.key(), r.toJson(), "EX", "60"}, reply));
    }
    // Under the prefix but not a record: skipped, not fatal.
    ASSERT_TRUE(redisCommand(redis, {"SET", std::string(RoomServerRecord::kKeyPrefix) + "junk", "{\"host\":", "EX", "60"}, reply));
    // Short-lived: gone from the view once it expires.
    const RoomServerRecord shortLived = record("10.1.0.4", {2}, 0);
    ASSERT_TRUE(redisCommand(redis, {"SET", shortLived.key(), shortLived.toJson(), "PX", "300"}, reply));

    // No second read during the picks: the loads stay as written above.
    RoomDirectory directory(redis.host(), static_cast<uint16_t>(redis.port()), std::chrono::hours(1));
    std::string error;
    ASSERT_TRUE(directory.start(error)) << error;
    EXPECT_GE(directory.servers().size(), 3u);
    auto pickFrom = [](RoomDirectory& d, int type) {
        const std::optional<RoomServerRecord> r = d.pick(type);
        return r ? r->host : std::string("none");
    };
    auto host = [&](int type) { return pickFrom(directory, type); };
    // Type 0: loads 5 and 2; the lighter one takes players until the count sent to it lately makes it as
    // loaded as the other; from then on they take turns.
    EXPECT_EQ(host(0), "10.1.0.2");
    EXPECT_EQ(host(0), "10.1.0.2");
    EXPECT_EQ(host(0), "10.1.0.2");
    EXPECT_EQ((std::set<std::string>{host(0), host(0)}), (std::set<std::string>{"10.1.0.1", "10.1.0.2"}))
        << "5 and 2 + 3 sent: one each";
    EXPECT_EQ(host(1), "10.1.0.1") << "6 against 9";
    directory.stop();

    // Reading again as the lobby does: servers whose keys expire or go drop out.
    RoomDirectory reading(redis.host(), static_cast<uint16_t>(redis.port()));
    ASSERT_TRUE(reading.start(error)) << error;
    EXPECT_TRUE(eventually([&] { return pickFrom(reading, 2) == "10.1.0.3"; })) << "the expired server drops out";
    ASSERT_TRUE(redisCommand(redis, {"DEL", record("10.1.0.1", {}, 0).key(), record("10.1.0.2", {}, 0).key()}, reply));
    EXPECT_TRUE(eventually([&] { return !reading.pick(0); })) << "no server of type 0 left: nothing";
}

TEST(RoomDirectoryTest, AnUnreachableRedisFailsTheStartWithTheAddress) {
    const int port = testsupport::freeLoopbackPort();
    RoomDirectory directory("127.0.0.1", static_cast<uint16_t>(port));
    std::string error;
    EXPECT_FALSE(directory.start(error));
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << error;

    TempDir dir;
    ServerProcess lobby(clusterArgs("lobby", "127.0.0.1:" + std::to_string(port), writeTicketKey(dir), dir.file("data")),
                        dir.file("lobby.log"));
    EXPECT_FALSE(lobby.started());
    const int status = lobby.signalAndWait(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(fileText(dir.file("lobby.log")).find("Redis at 127.0.0.1"), std::string::npos) << fileText(dir.file("lobby.log"));
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redis.start());
        key = writeTicketKey(dir);
        // The lobby first: it makes the shared store's schema before the room servers open it.
        lobby = std::make_unique<ServerProcess>(clusterArgs("lobby", redis.address(), key, dir.file("data")),
                                                dir.file("lobby.log"));
        ASSERT_TRUE(lobby->started()) << fileText(dir.file("lobby.log"));
        for (int i = 0; i < 2; ++i) {
            const std::string log = dir.file("room" + std::to_string(i) + ".log");
            rooms[i] = std::make_unique<ServerProcess>(clusterArgs("room", redis.address(), key, dir.file("data")), log);
            ASSERT_TRUE(rooms[i]->started()) << fileText(log);
            EXPECT_EQ(rooms[i]->lobbyPort(), 0) << "a room server has no lobby";
        }
        EXPECT_EQ(lobby->roomPort(), 0) << "a lobby has no room server";
    }

    // The room server (0 or 1) a lobby answer names; -1 for neither.
    int serverOf(const Snake::RspSubServer& sub) const {
        for (int i = 0; i < 2; ++i) {
            if (rooms[i] && sub.port() == rooms[i]->roomPort()) return i;
        }
        return -1;
    }

    bool registered(int i) { return servertest::registered(redis.host(), redis.port(), "127.0.0.1", rooms[i]->roomPort()); }

    RedisServer redis;
    TempDir dir;
    std::string key;
    std::unique_ptr<ServerProcess> lobby;
    std::unique_ptr<ServerProcess> rooms[2];
};

TEST_F(ClusterTest, PlayersPlayOnBothRoomServersAndLeaveADeadOneForTheLiveOne) {
    // A player is sent to one of the two; asking again (the lobby counts it as sent there) names the other
    // once the lobby has read both registrations.
    ClusterPlayer a, b;
    ASSERT_TRUE(logIn(a, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(logIn(b, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(eventually([&] {
        return askForRoomOf(a, 0, kBriefly) && askForRoomOf(b, 0, kBriefly) && serverOf(a.sub) >= 0 && serverOf(b.sub) >= 0 &&
               serverOf(a.sub) != serverOf(b.sub);
    })) << "the lobby never spread two players over the two room servers";
    EXPECT_EQ(a.sub.ip(), "127.0.0.1");
    EXPECT_FALSE(a.sub.has_roomid()) << "the room server picks the room";
    ASSERT_TRUE(enterAndPlay(a, 0)) << fileText(dir.file("room" + std::to_string(serverOf(a.sub)) + ".log"));
    ASSERT_TRUE(enterAndPlay(b, 0));

    const int dead = serverOf(a.sub);
    const int live = 1 - dead;
    rooms[dead]->signalAndWait(SIGKILL);
    EXPECT_TRUE(a.room.waitForClose()) << "the killed server's player loses its match connection";
    // b plays on.
    Received r;
    EXPECT_TRUE(b.room.waitFor(Cmd::BroadMove, r));

    // Its registration expires within a few seconds; after that the lobby names only the live one. While
    // the dead one is still listed, least-loaded picks would name it again every other time at the least.
    ASSERT_TRUE(eventually([&] { return !registered(dead); }, 200)) << "the registration never expired";
    int inARow = 0;
    ClusterPlayer c;
    ASSERT_TRUE(logIn(c, "127.0.0.1", lobby->lobbyPort()));
    for (int asked = 0; asked < 100 && inARow < 10; ++asked) {
        ASSERT_TRUE(askForRoomOf(c, 0));
        inARow = serverOf(c.sub) == live ? inARow + 1 : 0;
        if (inARow == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(inARow, 10) << "the lobby kept naming the dead room server";
    ASSERT_TRUE(enterAndPlay(c, 0));

    // The player who lost its room asks the lobby again (its lobby connection never broke) and plays on
    // the live server.
    ASSERT_TRUE(askForRoomOf(a, 0));
    EXPECT_EQ(serverOf(a.sub), live);
    ASSERT_TRUE(enterAndPlay(a, 0));
}

TEST_F(ClusterTest, AStoppedRoomServerLeavesTheRegistryAtOnceAndTypesGoWhereTheyAreServed) {
    // A player on room server 1 when it stops: its match ends with the stop, and the result is in the
    // shared store once the process has exited (written by the server's result thread, drained first).
    ClusterPlayer playing;
    ASSERT_TRUE(logIn(playing, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(eventually([&] { return askForRoomOf(playing, 0, kBriefly) && serverOf(playing.sub) == 1; }));
    ASSERT_TRUE(enterAndPlay(playing, 0));
    const int status = rooms[1]->signalAndWait(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(registered(1)) << "a clean stop deletes its key rather than waiting for the expiry";
    EXPECT_TRUE(playing.room.waitForClose());
    std::string error;
    auto store = SqliteStore::open(dir.file("data") + "/" + SqliteStore::kFileName, error);
    ASSERT_TRUE(store) << error;
    const std::optional<Account> account = store->loadAccount(playing.guest.userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->matches, 1) << "the match the stop ended is recorded";

    // A room server for time-limited rooms only: endless players never go there.
    const std::string log = dir.file("timed.log");
    std::vector<std::string> args = clusterArgs("room", redis.address(), key, dir.file("data"));
    args.insert(args.end(), {"--room-types", "1"});
    rooms[1] = std::make_unique<ServerProcess>(args, log);
    ASSERT_TRUE(rooms[1]->started()) << fileText(log);

    ClusterPlayer p;
    ASSERT_TRUE(logIn(p, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(eventually([&] { return askForRoomOf(p, 1, kBriefly) && serverOf(p.sub) == 1; }));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(askForRoomOf(p, 0));
        EXPECT_EQ(serverOf(p.sub), 0) << "endless rooms only where they are served";
    }
    // And the room server refuses a ticket of a type it does not serve.
    ClusterPlayer q;
    ASSERT_TRUE(logIn(q, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(askForRoomOf(q, 0));
    Snake::RspSubServer elsewhere = q.sub;
    elsewhere.set_port(rooms[1]->roomPort());
    q.sub = elsewhere;
    EXPECT_FALSE(enterAndPlay(q, 0));
    EXPECT_TRUE(q.room.waitForClose());
}

TEST_F(ClusterTest, ASportMatchOpensOnARoomServerFromItsPlayersTickets) {
    ClusterPlayer a, b;
    ASSERT_TRUE(logIn(a, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(logIn(b, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(eventually([&] { return registered(0) && registered(1); }));
    int32_t waitingRoom = 0;
    for (ClusterPlayer* p : {&a, &b}) {
        Snake::ReqEnterRoom req;
        req.set_userid(p->guest.userId);
        req.set_roomtype(2);
        ASSERT_TRUE(p->lobby.send(Cmd::ReqEnterRoom, req));
        Received r;
        ASSERT_TRUE(p->lobby.waitFor(Cmd::BroadWaitUser, r));
        waitingRoom = r.as<Snake::BroadWaitUser>()->roomid();
    }
    EXPECT_GE(waitingRoom, 1 << 30) << "sport ids stay clear of the room servers' own";
    // Ready until the lobby has read the registry: before that it has no room server for the match and
    // takes the ready marks back.
    ASSERT_TRUE(eventually([&] {
        for (ClusterPlayer* p : {&a, &b}) {
            Snake::ReqImReady ready;
            ready.set_userid(p->guest.userId);
            ready.set_roomid(waitingRoom);
            ready.set_ifready(1);
            if (!p->lobby.send(Cmd::ReqImReady, ready)) return false;
        }
        Received r;
        return a.lobby.waitFor(Cmd::RspSubServer, r, kBriefly) && (a.sub = *r.as<Snake::RspSubServer>(), true);
    }));
    Received r;
    ASSERT_TRUE(b.lobby.waitFor(Cmd::RspSubServer, r));
    b.sub = *r.as<Snake::RspSubServer>();
    EXPECT_EQ(a.sub.port(), b.sub.port()) << "one match, one room server";
    EXPECT_EQ(a.sub.roomid(), waitingRoom);
    EXPECT_EQ(a.sub.robot_size(), 4);
    ASSERT_TRUE(enterAndPlay(a, 2));
    ASSERT_TRUE(enterAndPlay(b, 2));
    EXPECT_EQ(a.init.roomid(), waitingRoom);
    EXPECT_EQ(b.init.roomid(), waitingRoom);
    int robots = 0;
    for (const Snake::Snake& snake : b.init.snake()) robots += snake.userid() < 0 ? 1 : 0;
    EXPECT_EQ(robots, 4) << "the seats' robots from the ticket";

    // Both leave, the match room closes; a ticket still good does not open the match again.
    for (ClusterPlayer* p : {&a, &b}) {
        Snake::ReqExitRoom exit;
        exit.set_userid(p->guest.userId);
        exit.set_roomid(waitingRoom);
        exit.set_roomtype(2);
        ASSERT_TRUE(p->room.send(Cmd::ReqExitRoom, exit));
    }
    // The results are written by the room server's result thread; the gold they earned is told after.
    for (ClusterPlayer* p : {&a, &b}) {
        ASSERT_TRUE(p->room.waitFor(Cmd::BroadGoldChange, r)) << "the finished match's gold";
        EXPECT_GT(r.as<Snake::BroadGoldChange>()->money(), 0);
    }
    ASSERT_TRUE(eventually([&] {
        return fileText(dir.file("room" + std::to_string(serverOf(a.sub)) + ".log"))
                   .find("room " + std::to_string(waitingRoom) + " closed") != std::string::npos;
    }));
    Snake::RoomInit again;
    EXPECT_FALSE(enterRoom(a.room, a.guest.userId, 2, a.sub, again));
}

TEST_F(ClusterTest, WhileRedisIsGoneMatchesGoOnAndPlacementResumesWhenItIsBack) {
    ClusterPlayer p;
    ASSERT_TRUE(logIn(p, "127.0.0.1", lobby->lobbyPort()));
    ASSERT_TRUE(eventually([&] { return askForRoomOf(p, 0, kBriefly) && serverOf(p.sub) >= 0; }));
    ASSERT_TRUE(enterAndPlay(p, 0));

    redis.stop();
    // The lobby keeps its last view for a registration's lifetime, then sends nobody: a request goes
    // unanswered rather than to a server nobody vouches for.
    ClusterPlayer q;
    ASSERT_TRUE(logIn(q, "127.0.0.1", lobby->lobbyPort()));
    EXPECT_TRUE(eventually([&] { return !askForRoomOf(q, 0, kBriefly); })) << "the lobby kept sending players";
    Received r;
    EXPECT_TRUE(p.room.waitFor(Cmd::BroadMove, r)) << "the match goes on without Redis";

    // Redis again, empty: the room servers' next renewals register them again, the lobby reads them.
    ASSERT_TRUE(redis.start());
    ASSERT_TRUE(eventually([&] { return askForRoomOf(q, 0, kBriefly) && serverOf(q.sub) >= 0; }))
        << fileText(dir.file("lobby.log"));
    ASSERT_TRUE(enterAndPlay(q, 0));
    EXPECT_NE(fileText(dir.file("lobby.log")).find("works again"), std::string::npos);
}
