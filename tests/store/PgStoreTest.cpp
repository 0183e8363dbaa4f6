// What only the PostgreSQL backend has: connection strings (which hold passwords), a server that cannot be
// reached or refuses the login, several processes migrating one database at once, and a database that
// restarts under a running store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "PostgresServer.h"
#include "lobby/Credential.h"
#include "store/PgConnection.h"
#include "store/PgLobbyStore.h"
#include "store/PgStore.h"
#include "store/LobbyStore.h"
#include "store/StoreLocation.h"

using testsupport::PostgresServer;

namespace {

TEST(StoreLocationTest, TheStoreOptionTakesSqlitePathsAndPostgresUrisOnly) {
    struct Case {
        const char* text;
        bool ok;
        StoreLocation::Kind kind;
    };
    const Case cases[] = {
        {"sqlite:/var/lib/snake/accounts.db", true, StoreLocation::Kind::SqliteFile},
        {"sqlite:relative.db", true, StoreLocation::Kind::SqliteFile},
        {"postgresql://snake@db.example:5432/snake", true, StoreLocation::Kind::Postgres},
        {"postgres://snake:pw@10.0.0.1/snake?sslmode=require", true, StoreLocation::Kind::Postgres},
        {"postgresql:///snake", true, StoreLocation::Kind::Postgres},
        {"sqlite:", false, StoreLocation::Kind::SqliteFile},
        {"mysql://snake@db/snake", false, StoreLocation::Kind::SqliteFile},
        {"/var/lib/snake/accounts.db", false, StoreLocation::Kind::SqliteFile},
        {"postgresql://snake@db/snake?nosuchkey=1", false, StoreLocation::Kind::SqliteFile},
        {"", false, StoreLocation::Kind::SqliteFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StoreLocation location;
        std::string error;
        EXPECT_EQ(StoreLocation::parse(c.text, location, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(location.kind(), c.kind);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(StoreLocationTest, APasswordNeverLeavesTheConnectionString) {
    struct Case {
        const char* uri;
        const char* redacted;
        const char* secret;  // as it may appear in a message
    };
    const Case cases[] = {
        {"postgresql://snake:hunter2@db:5432/snake", "postgresql://snake:***@db:5432/snake", "hunter2"},
        {"postgres://snake:p%40ss@db/snake", "postgres://snake:***@db/snake", "p@ss"},
        {"postgresql://snake@db/snake?password=s3cret&sslmode=require",
         "postgresql://snake@db/snake?password=***&sslmode=require", "s3cret"},
        {"postgresql://snake@db/snake", "postgresql://snake@db/snake", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redacted);
        EXPECT_EQ(PgConnection::redacted(c.uri), c.redacted);
        StoreLocation location;
        std::string error;
        ASSERT_TRUE(StoreLocation::parse(c.uri, location, error)) << error;
        EXPECT_EQ(location.describe(), c.redacted);
        if (c.secret) {
            const std::string message = std::string("password \"") + c.secret + "\" was refused";
            EXPECT_EQ(PgConnection::scrub(c.uri, message).find(c.secret), std::string::npos);
        }
    }
    // A URI libpq cannot read is refused without being repeated.
    StoreLocation location;
    std::string error;
    EXPECT_FALSE(StoreLocation::parse("postgresql://snake:t0ps%zzecret@db/snake", location, error));
    EXPECT_EQ(error.find("t0ps"), std::string::npos) << error;
}

// The store cannot be had: the reason names the server, never the password, and nothing is left open.
TEST(PgStoreTest, AServerThatCannotBeReachedOrRefusesTheLoginFailsTheOpenWithTheReason) {
    PostgresServer* server = PostgresServer::shared();
    ASSERT_NE(server, nullptr);
    const std::string uri = server->createDatabase();
    ASSERT_FALSE(uri.empty());
    const std::string port = std::to_string(server->port());
    const std::string closed = std::to_string(testsupport::freeLoopbackPort());
    struct Case {
        const char* name;
        std::string uri;
        const char* says;
    };
    const Case cases[] = {
        {"nobody listens", "postgresql://snake:wrongpass1@127.0.0.1:" + closed + "/snake", "127.0.0.1"},
        {"a wrong password", "postgresql://snake:wrongpass2@127.0.0.1:" + port + "/postgres", "password"},
        {"no such database", "postgresql://snake:" + server->password() + "@127.0.0.1:" + port + "/nosuchdb", "nosuchdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(PgStore::open(c.uri, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find("wrongpass"), std::string::npos) << error;
        EXPECT_EQ(error.find(server->password()), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(PgLobbyStore::open(c.uri, error));
        EXPECT_FALSE(error.empty());
    }
}

// Several lobby processes started together on one empty database: each migration step is applied by one
// of them (the others wait for its lock, then find it done), and every one of them opens.
TEST(PgStoreTest, StoresOpenedAtTheSameMomentApplyEachStepOnce) {
    PostgresServer* server = PostgresServer::shared();
    ASSERT_NE(server, nullptr);
    StoreLocation location;
    std::string error;
    ASSERT_TRUE(StoreLocation::parse(server->createDatabase(), location, error)) << error;
    constexpr int kOpeners = 4;
    std::atomic<bool> go{false};
    std::atomic<int> opened{0};
    std::vector<std::string> errors(kOpeners);
    std::vector<std::thread> openers;
    for (int i = 0; i < kOpeners; ++i) {
        openers.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            std::unique_ptr<Store> store = location.openAccounts(errors[i]);
            std::unique_ptr<LobbyStore> lobby = store ? location.openLobby(errors[i]) : nullptr;
            if (store && lobby) ++opened;
        });
    }
    go = true;
    for (std::thread& t : openers) t.join();
    for (const std::string& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(opened.load(), kOpeners);
    std::unique_ptr<PgStore> store = PgStore::open(location.target(), error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->schemaVersion(), 1);
    EXPECT_TRUE(store->createGuest(Credential::hash("x"), 1));
}

// A database restart ends the store's connections: the requests in flight fail, the next ones connect
// again, and a purchase across the restart is either made once or not at all.
TEST(PgStoreTest, ADatabaseRestartCostsTheRequestsInFlightNotTheStore) {
    PostgresServer* server = PostgresServer::shared();
    ASSERT_NE(server, nullptr);
    const std::string uri = server->createDatabase();
    ASSERT_FALSE(uri.empty());
    std::string error;
    std::unique_ptr<PgStore> accounts = PgStore::open(uri, error);
    ASSERT_NE(accounts, nullptr) << error;
    std::unique_ptr<PgLobbyStore> lobby = PgLobbyStore::open(uri, error);
    ASSERT_NE(lobby, nullptr) << error;
    const std::optional<Account> account = accounts->createGuest(Credential::hash("pw"), 1000);
    ASSERT_TRUE(account);

    ASSERT_TRUE(server->restart());
    // The first request on each connection finds it gone; the store makes it again for the next.
    int tries = 0;
    LobbyStore::Purchase purchase = LobbyStore::Purchase::Failed;
    while (purchase == LobbyStore::Purchase::Failed && ++tries <= 2) purchase = lobby->buyArticle(account->userId, 3, 250, 0, 0);
    EXPECT_EQ(purchase, LobbyStore::Purchase::Bought);
    std::optional<Account> after = accounts->loadAccount(account->userId);
    if (!after) after = accounts->loadAccount(account->userId);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->gold, 750);
    ASSERT_EQ(after->articles.size(), 1u);
    EXPECT_TRUE(accounts->recordMatch({account->userId, 0, 10, 0, "2026-12-30"}));
}

}  // namespace
