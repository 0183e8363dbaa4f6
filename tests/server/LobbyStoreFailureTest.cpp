// A store that cannot answer must never turn a valid login into a new guest account: the client would
// store the new credential and lose the account it has. The lobby closes the connection instead, and the
// same login works once the store answers again.
#include <gtest/gtest.h>

#include <thread>

#include "CommandId.h"
#include "lobby/LobbyServer.h"
#include "lobby/LocalRoomPlacement.h"
#include "net/Listener.h"
#include "room/RoomServer.h"
#include "room/Ticket.h"
#include "store/SqliteStore.h"
#include "support/TestClient.h"

using namespace servertest;

namespace {

// The real store, with reads that fail while failing is set.
class FlakyStore : public Store {
public:
    explicit FlakyStore(Store& real) : _real(real) {}
    std::atomic<bool> failing{false};
    std::atomic<int> guestsCreated{0};

    std::optional<Account> createGuest(const CredentialHash& c, int32_t gold) override {
        ++guestsCreated;
        return _real.createGuest(c, gold);
    }
    std::optional<Account> loadAccount(int32_t id) override {
        return failing ? std::nullopt : _real.loadAccount(id);
    }
    bool loadCredential(int32_t id, std::optional<CredentialHash>& out) override {
        if (failing) return false;
        return _real.loadCredential(id, out);
    }
    bool recordMatch(const MatchResult& r) override { return _real.recordMatch(r); }
    std::optional<DayBest> dayBest(int32_t type, const std::string& day) override { return _real.dayBest(type, day); }
    bool checkIntegrity(std::string& report) override { return _real.checkIntegrity(report); }

private:
    Store& _real;
};

TEST(LobbyStoreFailureTest, AStoreThatCannotAnswerClosesTheLoginInsteadOfMakingAGuest) {
    TempDir dir;
    std::string error;
    auto real = SqliteStore::open(dir.path() + "/" + SqliteStore::kFileName, error);
    ASSERT_TRUE(real) << error;
    FlakyStore store(*real);
    asio::io_context io;
    TicketSigner tickets;
    RoomServer rooms(io, store, tickets, RoomSettings{});
    LocalRoomPlacement placement(rooms, "127.0.0.1");
    LobbyServer lobby(store, tickets, placement, LobbySettings{});
    Listener listener(io, lobby, ConnectionLimits{});
    ASSERT_TRUE(listener.open("127.0.0.1", 0, error)) << error;
    std::thread runner([&] { io.run(); });

    TestClient first;
    ASSERT_TRUE(first.connect(listener.port()));
    Received reply;
    ASSERT_TRUE(first.login(0, "0", reply));
    const int32_t id = reply.as<Snake::RspPresence>()->player().userid();
    const std::string credential = reply.as<Snake::RspPresence>()->password();
    EXPECT_EQ(store.guestsCreated, 1);

    store.failing = true;
    TestClient during;
    ASSERT_TRUE(during.connect(listener.port()));
    EXPECT_FALSE(during.login(id, credential, reply)) << "no answer while the store fails";
    EXPECT_FALSE(during.isConnected());
    EXPECT_EQ(store.guestsCreated, 1) << "and no new account";

    store.failing = false;
    TestClient after;
    ASSERT_TRUE(after.connect(listener.port()));
    ASSERT_TRUE(after.login(id, credential, reply));
    EXPECT_EQ(reply.as<Snake::RspPresence>()->player().userid(), id);

    listener.close();
    io.stop();
    runner.join();
}

}  // namespace
