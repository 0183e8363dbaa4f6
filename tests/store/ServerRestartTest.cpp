// The whole server on each backend: what a player did is there after the server stops and starts again on
// the same store.
#include "StoreSuite.h"
#include "msg_snakesgame.pb.h"
#include "support/ServerFixture.h"

using namespace servertest;

namespace {

class ServerRestartTest : public StoreSuite {};
STORE_SUITE_ON_EVERY_BACKEND(ServerRestartTest);

TEST_P(ServerRestartTest, AGuestsAccountAndMatchOutliveARestart) {
    ServerOptions options = testOptions(dir.path());
    // The SQLite target gets a "sqlite:" prefix, while the PostgreSQL target is passed as it is.
    // Both servers are built from these same options, so they open the same store.
    options.store = isPostgres() ? location().target() : "sqlite:" + location().target();
    Guest guest;
    int32_t money = 0;
    {
        // This server lives only inside the block, so it is destroyed before the second one is
        // constructed on the store.
        InProcessServer server(options);
        ASSERT_TRUE(server.started());
        TestClient lobby;
        ASSERT_TRUE(lobby.connect(server.lobbyPort()));
        Received reply;
        ASSERT_TRUE(lobby.login(0, "0", reply));
        guest.userId = reply.as<Snake::RspPresence>()->player().userid();
        guest.password = reply.as<Snake::RspPresence>()->password();
        money = reply.as<Snake::RspPresence>()->player().money();
        bool recorded = false;
        // The lambda writes to a local by reference and the next line reads it, so the test relies
        // on onIoThread returning only after the lambda has run.
        server.onIoThread([&](GameServer& g) { recorded = g.store().recordMatch({guest.userId, 0, 321, 2, "2026-12-30"}); });
        ASSERT_TRUE(recorded);
    }
    InProcessServer again(options);
    ASSERT_TRUE(again.started());
    TestClient lobby;
    ASSERT_TRUE(lobby.connect(again.lobbyPort()));
    Received reply;
    ASSERT_TRUE(lobby.login(guest.userId, guest.password, reply));
    EXPECT_EQ(reply.as<Snake::RspPresence>()->player().userid(), guest.userId) << "the credential still opens it";
    EXPECT_EQ(reply.as<Snake::RspPresence>()->player().money(), money);
    std::optional<Account> stored;
    again.onIoThread([&](GameServer& g) { stored = g.store().loadAccount(guest.userId); });
    // Stops the case here when no account was loaded, since the next lines dereference it.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->matches, 1);
    EXPECT_EQ(stored->totalMass, 321);
}

}  // namespace
