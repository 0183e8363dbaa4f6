// The SQLite store: migrations on a new and a reopened file, refusal of files it cannot own, and the
// match records behind totals and day bests.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "lobby/Credential.h"
#include "store/SqliteStore.h"
#include "support/TestClient.h"

using namespace servertest;

namespace {

// Runs the store against a real SQLite file in a temporary directory that the fixture creates for
// each test. The tests write through one store and read back through the same one or a reopened
// one. Accounts have to exist before their matches can be recorded, so each test creates its
// guests first. The refusal test builds its bad files by hand and compares their bytes from before
// and after the failed open.
class StoreTest : public ::testing::Test {
protected:
    std::string path() const { return dir.path() + "/" + SqliteStore::kFileName; }
    // A failed open is reported here with the store's own message, but the null pointer is still
    // returned, so callers assert on it before using it.
    std::unique_ptr<SqliteStore> open() {
        std::string error;
        auto store = SqliteStore::open(path(), error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    TempDir dir;
};

TEST_F(StoreTest, ANewFileIsMigratedAndAReopenedOneKeepsItsAccounts) {
    const CredentialHash credential = Credential::hash("secret");
    int32_t id = 0;
    {
        // The inner scope destroys this store before the file is opened again, so the second half
        // reads what reached the file, not what one object remembered.
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_GE(store->schemaVersion(), 1);
        const std::optional<Account> a = store->createGuest(credential, 250);
        ASSERT_TRUE(a);
        id = a->userId;
        EXPECT_EQ(a->nickname, "Guest" + std::to_string(id));
        EXPECT_EQ(a->gold, 250);
        EXPECT_EQ(a->accountType, 0);
    }
    auto store = open();
    ASSERT_TRUE(store);
    const std::optional<Account> again = store->loadAccount(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->gold, 250);
    std::optional<CredentialHash> stored;
    ASSERT_TRUE(store->loadCredential(id, stored));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(Credential::matches("secret", *stored));
    EXPECT_FALSE(Credential::matches("secreT", *stored));
    std::optional<CredentialHash> none;
    // Only one account was created, so id + 1 names nobody: the call succeeds and leaves the
    // optional empty.
    EXPECT_TRUE(store->loadCredential(id + 1, none)) << "no such account is an answer, not a failure";
    EXPECT_FALSE(none);
    std::string report;
    EXPECT_TRUE(store->checkIntegrity(report)) << report;
}

TEST_F(StoreTest, AFileItCannotOwnIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"not a database", [](const std::string& p) { std::ofstream(p) << "this is no database, just text that is long enough"; }},
        {"a newer schema",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The table gives the file real content, so the byte comparison below has something
             // to protect.
             sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version=999", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path; without this the second would run its SQL on the first one's
        // text file.
        std::remove(path().c_str());
        c.make(path());
        std::ifstream before(path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
        std::string error;
        EXPECT_FALSE(SqliteStore::open(path(), error));
        EXPECT_FALSE(error.empty());
        std::ifstream after(path(), std::ios::binary);
        // Comparing inside EXPECT_TRUE keeps the raw bytes out of the failure message.
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()) == bytes)
            << "the file was changed";
    }
}

TEST_F(StoreTest, MatchesAddToTotalsAndTheDaysBestIsTheHighestMass) {
    auto store = open();
    ASSERT_TRUE(store);
    const int32_t a = store->createGuest(Credential::hash("a"), 0)->userId;
    const int32_t b = store->createGuest(Credential::hash("b"), 0)->userId;
    const std::string day = "2026-12-30";
    EXPECT_FALSE(store->dayBest(0, day));
    ASSERT_TRUE(store->recordMatch({a, 0, 300, 2, day}));
    ASSERT_TRUE(store->recordMatch({b, 0, 500, 1, day}));
    ASSERT_TRUE(store->recordMatch({a, 0, 200, 4, day}));
    ASSERT_TRUE(store->recordMatch({a, 1, 900, 0, day, 95}));
    // Were it stored, its mass of 10000 would take the day's best from b's 500 below.
    EXPECT_FALSE(store->recordMatch({a + b + 1000, 0, 10000, 0, day, 1000})) << "no account, no record";

    const std::optional<DayBest> best = store->dayBest(0, day);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->userId, b);
    EXPECT_EQ(best->mass, 500);
    EXPECT_EQ(best->nickname, "Guest" + std::to_string(b));
    EXPECT_EQ(store->dayBest(1, day)->userId, a) << "each room type has its own";
    EXPECT_FALSE(store->dayBest(0, "2026-12-31"));

    const Account totals = *store->loadAccount(a);
    // Matches of both room types count: 300 + 200 + 900 = 1400 mass and 2 + 4 + 0 = 6 kills.
    EXPECT_EQ(totals.matches, 3);
    EXPECT_EQ(totals.totalMass, 1400);
    EXPECT_EQ(totals.totalKills, 6);
    EXPECT_EQ(totals.gold, 95) << "the gold a match earned comes with it";
    EXPECT_EQ(store->loadAccount(b)->gold, 0);
}

}  // namespace
