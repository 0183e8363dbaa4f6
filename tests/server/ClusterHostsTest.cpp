// The several-process server across hosts: network namespaces on a bridge stand in for machines. One host
// runs Redis and the lobby, two others a room server each, a fourth the players. Players play on both room
// servers; one room server is killed; its players lose their match connection, and the lobby (still
// connected) sends them to the other, where they play on.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>

#include "CommandId.h"
#include "RedisServer.h"
#include "TestNetwork.h"
#include "support/ClusterSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;
using testsupport::RedisServer;
using testsupport::TestNetwork;

namespace {
constexpr int kRedisPort = 6379;
constexpr int kPlayersPerServer = 2;
}  // namespace

TEST(ClusterHostsTest, PlayersOfAKilledRoomServerGoOnPlayingOnTheOtherHost) {
    // Declared first: its namespaces go last, after every process in them.
    TestNetwork net({"central", "rooms1", "rooms2", "players"});
    if (!net.ready()) GTEST_SKIP() << "no test hosts: " << net.whyNot();
    TempDir dir;
    const std::string central = net.address("central");
    RedisServer redis(net.launcher("central"), central, kRedisPort);
    ASSERT_TRUE(redis.start());
    const std::string key = writeTicketKey(dir);
    // One SQLite store on the disk the namespaces share; separate machines would share a PostgreSQL.
    const std::string data = dir.file("data");
    ServerProcess lobby(clusterArgs("lobby", redis.address(), key, data, central), dir.file("lobby.log"),
                        net.launcher("central"));
    ASSERT_TRUE(lobby.started()) << fileText(dir.file("lobby.log"));
    const std::string hosts[2] = {"rooms1", "rooms2"};
    std::unique_ptr<ServerProcess> rooms[2];
    for (int i = 0; i < 2; ++i) {
        const std::string log = dir.file(hosts[i] + ".log");
        rooms[i] = std::make_unique<ServerProcess>(clusterArgs("room", redis.address(), key, data, net.address(hosts[i])),
                                                   log, net.launcher(hosts[i]));
        ASSERT_TRUE(rooms[i]->started()) << fileText(log);
    }
    auto serverOf = [&](const ClusterPlayer& p) {
        for (int i = 0; i < 2; ++i) {
            if (p.sub.ip() == net.address(hosts[i]) && p.sub.port() == rooms[i]->roomPort()) return i;
        }
        return -1;
    };

    ClusterPlayer players[2 * kPlayersPerServer];
    net.runOn("players", [&] {
        for (ClusterPlayer& p : players) ASSERT_TRUE(logIn(p, central, lobby.lobbyPort()));
        // Once the lobby has read both registrations, least-loaded picks spread the players evenly.
        ASSERT_TRUE(eventually([&] {
            int on[2] = {0, 0};
            for (ClusterPlayer& p : players) {
                if (!askForRoomOf(p, 0, kBriefly) || serverOf(p) < 0) return false;
                ++on[serverOf(p)];
            }
            return on[0] == kPlayersPerServer && on[1] == kPlayersPerServer;
        })) << fileText(dir.file("lobby.log"));
        for (ClusterPlayer& p : players) ASSERT_TRUE(enterAndPlay(p, 0)) << "on " << p.sub.ip();
    });
    if (HasFatalFailure()) return;

    const int dead = serverOf(players[0]);
    const int live = 1 - dead;
    rooms[dead]->signalAndWait(SIGKILL);
    net.runOn("players", [&] {
        for (ClusterPlayer& p : players) {
            if (serverOf(p) == dead) {
                EXPECT_TRUE(p.room.waitForClose()) << "a player of the killed server is told: its connection ends";
            } else {
                Received r;
                EXPECT_TRUE(p.room.waitFor(Cmd::BroadMove, r)) << "a player of the other server plays on";
            }
        }
        ASSERT_TRUE(eventually([&] {
            return !registered(central, kRedisPort, net.address(hosts[dead]), rooms[dead]->roomPort());
        })) << "the killed server's registration never expired";
        // Every player of the dead server asks again until the lobby names the live one (it does as soon
        // as it has read the registry again), and enters there.
        for (ClusterPlayer& p : players) {
            if (serverOf(p) != dead) continue;
            ASSERT_TRUE(eventually([&] { return askForRoomOf(p, 0, kBriefly) && serverOf(p) == live; }));
            EXPECT_TRUE(enterAndPlay(p, 0)) << fileText(dir.file(hosts[live] + ".log"));
        }
    });
}
