/*
 * Sells articles for gold, updates a player's look and profile, and ranks players by their day
 * records, over one SQLite connection that the object owns and closes. The connection is opened
 * and migrated before a store is handed out. A purchase checks and writes inside one transaction,
 * while the account updates are single statements that judge success by the count of changed rows.
 * The board and a player's own standing use the same value and the same tie order, so the two
 * agree.
 */
#include "store/SqliteLobbyStore.h"

#include <sqlite3.h>

#include "Log.h"
#include "store/SqliteSchema.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace {

// Each entry brings the lobby's part of the schema from its index to index + 1; released entries are
// never edited, only appended to.
const char* const kMigrations[] = {
    // 1: the leaderboards read every day's best of a room type.
    "CREATE INDEX IF NOT EXISTS day_records_by_room ON day_records (room_type, account_id);",
};
// Taken from the array's length, so appending a migration raises the target version by itself.
constexpr int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);

// The all-time best of each player in a room type, by the chosen column.
const char* bestColumn(LobbyStore::Measure measure) {
    // The text is spliced into the SQL because an expression cannot be a bound parameter; it needs
    // a query that names day_records d.
    return measure == LobbyStore::Measure::BestMass ? "MAX(d.best_mass)" : "MAX(d.best_kills)";
}

constexpr const char* kTag = "lobby store";

}  // namespace

std::unique_ptr<SqliteLobbyStore> SqliteLobbyStore::open(const std::string& path, std::string& error) {
    sqlite3* db = SqliteSchema::openShared(path, kTag, error);
    if (!db) return nullptr;
    std::unique_ptr<SqliteLobbyStore> store(new SqliteLobbyStore(db));
    // The store already owns db here, so a failed migration closes the connection as the pointer
    // goes out of scope.
    if (!SqliteSchema::migrate(db, "lobby_schema", kMigrations, kSchemaVersion, error)) return nullptr;
    return store;
}

SqliteLobbyStore::~SqliteLobbyStore() { sqlite3_close(_db); }

int SqliteLobbyStore::schemaVersion() { return SqliteSchema::version(_db, "lobby_schema"); }

LobbyStore::Purchase SqliteLobbyStore::buyArticle(int32_t userId, int32_t articleId, int32_t price,
                                                  int64_t expiresAtMs, int64_t nowMs) {
    // A negative price would make the payment below add gold.
    if (price < 0) return Purchase::Failed;
    SqliteTransaction tx(_db);
    if (!tx.begun()) return Purchase::Failed;
    SqliteStatement gold(_db, "SELECT gold FROM accounts WHERE id = ?");
    gold.bind(1, userId);
    const int step = gold.step();
    if (step == SQLITE_DONE) return Purchase::NoAccount;
    if (step != SQLITE_ROW) return Purchase::Failed;
    // An expires_at of 0 never runs out; otherwise the article counts as owned only while its end
    // lies after nowMs, so a rental ending exactly at nowMs can be bought again.
    SqliteStatement owned(_db, "SELECT 1 FROM articles WHERE account_id = ? AND article_id = ? AND (expires_at = 0 OR expires_at > ?)");
    owned.bind(1, userId).bind(2, articleId).bind(3, nowMs);
    const int ownedStep = owned.step();
    if (ownedStep == SQLITE_ROW) return Purchase::AlreadyOwned;
    if (ownedStep != SQLITE_DONE) return Purchase::Failed;
    if (gold.integer(0) < price) return Purchase::NotEnoughGold;

    // The balance condition is repeated in the update, so the payment itself cannot take gold
    // below zero; no changed row means no payment and ends the purchase.
    SqliteStatement pay(_db, "UPDATE accounts SET gold = gold - ? WHERE id = ? AND gold >= ?");
    pay.bind(1, price).bind(2, userId).bind(3, price);
    if (pay.step() != SQLITE_DONE || sqlite3_changes(_db) != 1) return Purchase::Failed;
    // A rental that ran out is renewed in place.
    SqliteStatement record(_db,
                           "INSERT INTO articles (account_id, article_id, expires_at) VALUES (?, ?, ?) "
                           "ON CONFLICT (account_id, article_id) DO UPDATE SET expires_at = excluded.expires_at");
    // A renewal replaces the old end time and does not add to it.
    record.bind(1, userId).bind(2, articleId).bind(3, expiresAtMs);
    if (record.step() != SQLITE_DONE) return Purchase::Failed;
    return tx.commit() ? Purchase::Bought : Purchase::Failed;
}

// Empty means the query failed, which a caller must keep apart from false, not owned.
std::optional<bool> SqliteLobbyStore::ownsArticle(int32_t userId, int32_t articleId, int64_t nowMs) {
    SqliteStatement owned(_db, "SELECT 1 FROM articles WHERE account_id = ? AND article_id = ? AND (expires_at = 0 OR expires_at > ?)");
    owned.bind(1, userId).bind(2, articleId).bind(3, nowMs);
    const int step = owned.step();
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    return std::nullopt;
}

// The SQL must take the value as its first parameter and the account id as its second. SQLite
// counts matched rows even when the value stays the same, so putting on the current skin again
// succeeds, and false means no such account or a failed statement.
bool SqliteLobbyStore::updateAccount(const char* sql, int32_t userId, int64_t value) {
    SqliteStatement q(_db, sql);
    q.bind(1, value).bind(2, userId);
    return q.step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

bool SqliteLobbyStore::wearSkin(int32_t userId, int32_t skin) {
    return updateAccount("UPDATE accounts SET skin = ? WHERE id = ?", userId, skin);
}

bool SqliteLobbyStore::wearEffect(int32_t userId, int32_t effect) {
    return updateAccount("UPDATE accounts SET effect = ? WHERE id = ?", userId, effect);
}

bool SqliteLobbyStore::setProfile(int32_t userId, const std::string& nickname, bool sex) {
    SqliteStatement q(_db, "UPDATE accounts SET nickname = ?, sex = ? WHERE id = ?");
    q.bind(1, nickname).bind(2, sex ? 1 : 0).bind(3, userId);
    return q.step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

std::vector<LobbyStore::RankLine> SqliteLobbyStore::rankBoard(int32_t roomType, Measure measure, int limit) {
    std::vector<RankLine> lines;
    SqliteStatement q(_db, std::string("SELECT a.id, a.nickname, ") + bestColumn(measure) +
                      " AS best, a.skin FROM day_records d JOIN accounts a ON a.id = d.account_id "
                      "WHERE d.room_type = ? GROUP BY a.id ORDER BY best DESC, a.id LIMIT ?");
    q.bind(1, roomType).bind(2, limit);
    while (q.step() == SQLITE_ROW) {
        lines.push_back({static_cast<int32_t>(q.integer(0)), q.text(1), q.integer(2), static_cast<int32_t>(q.integer(3))});
    }
    return lines;
}

// False means a failed query; true with place 0 means the player is not ranked.
bool SqliteLobbyStore::standing(int32_t userId, int32_t roomType, Measure measure, int64_t& value, int32_t& place) {
    value = 0;
    place = 0;
    const std::string best = bestColumn(measure);
    SqliteStatement own(_db, "SELECT " + best + " FROM day_records d WHERE d.room_type = ? AND d.account_id = ?");
    own.bind(1, roomType).bind(2, userId);
    if (own.step() != SQLITE_ROW) return false;
    // MAX without GROUP BY gives one row even when no record matches, holding NULL, so the text
    // tells "no records" apart from a real best of 0.
    const std::string mine = own.text(0);
    if (mine.empty()) return true;  // no match in this room type: not ranked
    value = own.integer(0);
    // Players ahead: a better value, or the same value on an older account (as the board orders them).
    SqliteStatement ahead(_db, "SELECT COUNT(*) FROM (SELECT d.account_id AS id, " + best +
                          " AS b FROM day_records d WHERE d.room_type = ? GROUP BY d.account_id) "
                          "WHERE b > ? OR (b = ? AND id < ?)");
    ahead.bind(1, roomType).bind(2, value).bind(3, value).bind(4, userId);
    if (ahead.step() != SQLITE_ROW) return false;
    // With bests of 900 for account 7 and 500 for accounts 3 and 5, account 5 has two players
    // ahead, 7 by value and 3 by lower id, and gets place 3.
    place = static_cast<int32_t>(ahead.integer(0)) + 1;
    return true;
}
