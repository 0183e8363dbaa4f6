#include "store/SqliteLobbyStore.h"

#include <sqlite3.h>

#include "Log.h"

namespace {

// Each entry brings the lobby's part of the schema from its index to index + 1; released entries are
// never edited, only appended to.
const char* const kMigrations[] = {
    // 1: the leaderboards read every day's best of a room type.
    "CREATE INDEX IF NOT EXISTS day_records_by_room ON day_records (room_type, account_id);",
};
constexpr int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);
constexpr int kBusyTimeoutMs = 2000;

// The all-time best of each player in a room type, by the chosen column.
const char* bestColumn(LobbyStore::Measure measure) {
    return measure == LobbyStore::Measure::BestMass ? "MAX(d.best_mass)" : "MAX(d.best_kills)";
}

class Query {
public:
    Query(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &_stmt, nullptr) != SQLITE_OK) {
            Log::error("lobby store: cannot prepare statement: %s", sqlite3_errmsg(db));
            _stmt = nullptr;
        }
    }
    ~Query() { sqlite3_finalize(_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& bind(int i, int64_t v) {
        if (_stmt) sqlite3_bind_int64(_stmt, i, v);
        return *this;
    }
    Query& bind(int i, const std::string& v) {
        if (_stmt) sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    int64_t integer(int col) const { return sqlite3_column_int64(_stmt, col); }
    std::string text(int col) const {
        const unsigned char* p = sqlite3_column_text(_stmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(_stmt, col))) : "";
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// BEGIN IMMEDIATE takes the write lock at once, so a purchase reads the balance it then changes: no other
// connection can spend the same gold in between. Rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : _db(db) {
        _begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteTransaction() {
        if (_begun && !_done) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool begun() const { return _begun; }
    bool commit() { return _done = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* _db;
    bool _begun = false;
    bool _done = false;
};

}  // namespace

std::unique_ptr<SqliteLobbyStore> SqliteLobbyStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = std::string("cannot open the lobby store: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteLobbyStore> store(new SqliteLobbyStore(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!store->exec("PRAGMA foreign_keys=ON") || !store->migrate(error)) {
        if (error.empty()) error = std::string("the lobby store is not usable: ") + sqlite3_errmsg(db);
        return nullptr;
    }
    return store;
}

SqliteLobbyStore::~SqliteLobbyStore() { sqlite3_close(_db); }

bool SqliteLobbyStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Log::error("lobby store: %s", message ? message : sqlite3_errmsg(_db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

int SqliteLobbyStore::schemaVersion() {
    Query q(_db, "SELECT version FROM lobby_schema");
    return q.step() == SQLITE_ROW ? static_cast<int>(q.integer(0)) : 0;
}

bool SqliteLobbyStore::migrate(std::string& error) {
    if (!exec("CREATE TABLE IF NOT EXISTS lobby_schema (version INTEGER NOT NULL)")) {
        error = "the lobby store's schema table cannot be made";
        return false;
    }
    const int version = schemaVersion();
    if (version > kSchemaVersion) {
        error = "the lobby store has schema " + std::to_string(version) + ", newer than this server's " +
                std::to_string(kSchemaVersion);
        return false;
    }
    for (int v = version; v < kSchemaVersion; ++v) {
        WriteTransaction tx(_db);
        Query bump(_db, v == 0 ? "INSERT INTO lobby_schema (version) VALUES (?)" : "UPDATE lobby_schema SET version = ?");
        bump.bind(1, v + 1);
        if (!tx.begun() || !exec(kMigrations[v]) || bump.step() != SQLITE_DONE || !tx.commit()) {
            error = "lobby store migration to schema " + std::to_string(v + 1) + " failed: " + sqlite3_errmsg(_db);
            return false;
        }
        Log::info("lobby store: schema now at version %d", v + 1);
    }
    return true;
}

LobbyStore::Purchase SqliteLobbyStore::buyArticle(int32_t userId, int32_t articleId, int32_t price,
                                                  int64_t expiresAtMs, int64_t nowMs) {
    if (price < 0) return Purchase::Failed;
    WriteTransaction tx(_db);
    if (!tx.begun()) return Purchase::Failed;
    Query gold(_db, "SELECT gold FROM accounts WHERE id = ?");
    gold.bind(1, userId);
    const int step = gold.step();
    if (step == SQLITE_DONE) return Purchase::NoAccount;
    if (step != SQLITE_ROW) return Purchase::Failed;
    Query owned(_db, "SELECT 1 FROM articles WHERE account_id = ? AND article_id = ? AND (expires_at = 0 OR expires_at > ?)");
    owned.bind(1, userId).bind(2, articleId).bind(3, nowMs);
    const int ownedStep = owned.step();
    if (ownedStep == SQLITE_ROW) return Purchase::AlreadyOwned;
    if (ownedStep != SQLITE_DONE) return Purchase::Failed;
    if (gold.integer(0) < price) return Purchase::NotEnoughGold;

    Query pay(_db, "UPDATE accounts SET gold = gold - ? WHERE id = ? AND gold >= ?");
    pay.bind(1, price).bind(2, userId).bind(3, price);
    if (pay.step() != SQLITE_DONE || sqlite3_changes(_db) != 1) return Purchase::Failed;
    // A rental that ran out is renewed in place.
    Query record(_db,
                 "INSERT INTO articles (account_id, article_id, expires_at) VALUES (?, ?, ?) "
                 "ON CONFLICT (account_id, article_id) DO UPDATE SET expires_at = excluded.expires_at");
    record.bind(1, userId).bind(2, articleId).bind(3, expiresAtMs);
    if (record.step() != SQLITE_DONE) return Purchase::Failed;
    return tx.commit() ? Purchase::Bought : Purchase::Failed;
}

std::optional<bool> SqliteLobbyStore::ownsArticle(int32_t userId, int32_t articleId, int64_t nowMs) {
    Query owned(_db, "SELECT 1 FROM articles WHERE account_id = ? AND article_id = ? AND (expires_at = 0 OR expires_at > ?)");
    owned.bind(1, userId).bind(2, articleId).bind(3, nowMs);
    const int step = owned.step();
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    return std::nullopt;
}

bool SqliteLobbyStore::updateAccount(const char* sql, int32_t userId, int64_t value) {
    Query q(_db, sql);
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
    Query q(_db, "UPDATE accounts SET nickname = ?, sex = ? WHERE id = ?");
    q.bind(1, nickname).bind(2, sex ? 1 : 0).bind(3, userId);
    return q.step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

std::vector<LobbyStore::RankLine> SqliteLobbyStore::rankBoard(int32_t roomType, Measure measure, int limit) {
    std::vector<RankLine> lines;
    Query q(_db, std::string("SELECT a.id, a.nickname, ") + bestColumn(measure) +
                     " AS best, a.skin FROM day_records d JOIN accounts a ON a.id = d.account_id "
                     "WHERE d.room_type = ? GROUP BY a.id ORDER BY best DESC, a.id LIMIT ?");
    q.bind(1, roomType).bind(2, limit);
    while (q.step() == SQLITE_ROW) {
        lines.push_back({static_cast<int32_t>(q.integer(0)), q.text(1), q.integer(2), static_cast<int32_t>(q.integer(3))});
    }
    return lines;
}

bool SqliteLobbyStore::standing(int32_t userId, int32_t roomType, Measure measure, int64_t& value, int32_t& place) {
    value = 0;
    place = 0;
    const std::string best = bestColumn(measure);
    Query own(_db, "SELECT " + best + " FROM day_records d WHERE d.room_type = ? AND d.account_id = ?");
    own.bind(1, roomType).bind(2, userId);
    if (own.step() != SQLITE_ROW) return false;
    const std::string mine = own.text(0);
    if (mine.empty()) return true;  // no match in this room type: not ranked
    value = own.integer(0);
    // Players ahead: a better value, or the same value on an older account (as the board orders them).
    Query ahead(_db, "SELECT COUNT(*) FROM (SELECT d.account_id AS id, " + best +
                         " AS b FROM day_records d WHERE d.room_type = ? GROUP BY d.account_id) "
                         "WHERE b > ? OR (b = ? AND id < ?)");
    ahead.bind(1, roomType).bind(2, value).bind(3, value).bind(4, userId);
    if (ahead.step() != SQLITE_ROW) return false;
    place = static_cast<int32_t>(ahead.integer(0)) + 1;
    return true;
}
