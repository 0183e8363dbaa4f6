// The accounts' store on both backends: migrations on an empty and on an already-migrated store, refusal
// of what the store cannot own, and the match records behind totals and day bests.
#include <fstream>

#include "StoreSuite.h"
#include "lobby/Credential.h"
#include "store/SqliteStore.h"

namespace {

class AccountStoreTest : public StoreSuite {};
STORE_SUITE_ON_EVERY_BACKEND(AccountStoreTest);

TEST_P(AccountStoreTest, AnEmptyStoreIsMigratedAndAReopenedOneKeepsItsAccountsAndSchema) {
    const CredentialHash credential = Credential::hash("secret");
    int32_t id = 0;
    int accountsVersion = 0;
    int lobbyVersion = 0;
    {
        auto store = openAccounts();
        ASSERT_TRUE(store);
        auto lobby = openLobby();
        ASSERT_TRUE(lobby);
        accountsVersion = schemaVersion(*store);
        lobbyVersion = schemaVersion(*lobby);
        EXPECT_GE(accountsVersion, 1);
        EXPECT_GE(lobbyVersion, 1);
        const std::optional<Account> a = store->createGuest(credential, 250);
        ASSERT_TRUE(a);
        id = a->userId;
        EXPECT_GT(id, 100000) << "player ids start above the robots' small ones";
        EXPECT_EQ(a->nickname, "Guest" + std::to_string(id));
        EXPECT_EQ(a->gold, 250);
        EXPECT_EQ(a->accountType, 0);
        EXPECT_TRUE(a->articles.empty());
        const std::optional<Account> b = store->createGuest(credential, 0);
        ASSERT_TRUE(b);
        EXPECT_NE(b->userId, id);
    }
    // Opened again: no step is applied twice (each would fail on what it made), the data is all there.
    auto store = openAccounts();
    ASSERT_TRUE(store);
    auto lobby = openLobby();
    ASSERT_TRUE(lobby);
    EXPECT_EQ(schemaVersion(*store), accountsVersion);
    EXPECT_EQ(schemaVersion(*lobby), lobbyVersion);
    const std::optional<Account> again = store->loadAccount(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->gold, 250);
    EXPECT_EQ(again->nickname, "Guest" + std::to_string(id));
    std::optional<CredentialHash> stored;
    ASSERT_TRUE(store->loadCredential(id, stored));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->salt, credential.salt) << "bytes kept as they were, NULs included";
    EXPECT_TRUE(Credential::matches("secret", *stored));
    EXPECT_FALSE(Credential::matches("secreT", *stored));
    std::optional<CredentialHash> none;
    EXPECT_TRUE(store->loadCredential(id + 1000, none)) << "no such account is an answer, not a failure";
    EXPECT_FALSE(none);
    EXPECT_FALSE(store->loadAccount(id + 1000));
    std::string report;
    EXPECT_TRUE(store->checkIntegrity(report)) << report;
}

TEST_P(AccountStoreTest, AStoreItCannotOwnIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        const char* sqliteFile;  // the file's text, or null to run sqliteSql
        const char* sqliteSql;
        const char* postgresSql;
    };
    const Case cases[] = {
        {"not ours", "this is no database, just text that is long enough", nullptr,
         "CREATE TABLE accounts (name TEXT); INSERT INTO accounts VALUES ('someone else''s')"},
        {"a newer schema", nullptr, "CREATE TABLE t(x); PRAGMA user_version=999",
         "CREATE TABLE store_schema (version INTEGER NOT NULL); INSERT INTO store_schema VALUES (999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshLocation());
        if (isPostgres()) {
            ASSERT_TRUE(execRaw(c.postgresSql));
        } else if (c.sqliteFile) {
            std::ofstream(location().target()) << c.sqliteFile;
        } else {
            ASSERT_TRUE(execRaw(c.sqliteSql));
        }
        const std::string before = contents();
        ASSERT_FALSE(before.empty());
        std::string error;
        EXPECT_FALSE(location().openAccounts(error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(contents(), before) << "the store was changed";
    }
}

TEST_P(AccountStoreTest, MatchesAddToTotalsAndTheDaysBestIsTheHighestMass) {
    auto store = openAccounts();
    ASSERT_TRUE(store);
    const int32_t a = store->createGuest(Credential::hash("a"), 0)->userId;
    const int32_t b = store->createGuest(Credential::hash("b"), 0)->userId;
    const std::string day = "2026-12-30";
    EXPECT_FALSE(store->dayBest(0, day));
    ASSERT_TRUE(store->recordMatch({a, 0, 300, 2, day}));
    ASSERT_TRUE(store->recordMatch({b, 0, 500, 1, day}));
    ASSERT_TRUE(store->recordMatch({a, 0, 200, 4, day}));
    ASSERT_TRUE(store->recordMatch({a, 1, 900, 0, day, 95}));
    EXPECT_FALSE(store->recordMatch({a + b + 1000, 0, 10000, 0, day, 1000})) << "no account, no record";

    const std::optional<DayBest> best = store->dayBest(0, day);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->userId, b);
    EXPECT_EQ(best->mass, 500);
    EXPECT_EQ(best->kills, 1);
    EXPECT_EQ(best->nickname, "Guest" + std::to_string(b));
    EXPECT_EQ(store->dayBest(1, day)->userId, a) << "each room type has its own";
    EXPECT_FALSE(store->dayBest(0, "2026-12-31"));
    // A player's day record keeps the kills of its best-mass match, not the most kills.
    ASSERT_TRUE(store->recordMatch({b, 0, 800, 0, day}));
    EXPECT_EQ(store->dayBest(0, day)->kills, 0);
    EXPECT_EQ(store->dayBest(0, day)->mass, 800);

    const Account totals = *store->loadAccount(a);
    EXPECT_EQ(totals.matches, 3);
    EXPECT_EQ(totals.totalMass, 1400);
    EXPECT_EQ(totals.totalKills, 6);
    EXPECT_EQ(totals.gold, 95) << "the gold a match earned comes with it";
    EXPECT_EQ(store->loadAccount(b)->gold, 0);
    std::string report;
    EXPECT_TRUE(store->checkIntegrity(report)) << report;
}

}  // namespace
