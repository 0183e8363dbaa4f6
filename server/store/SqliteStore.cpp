#include "store/SqliteStore.h"

#include <sqlite3.h>

#include "Log.h"
#include "store/SqliteSchema.h"
#include "store/SqliteTransaction.h"

namespace {
// Each entry brings the schema from its index to index + 1; entries are never edited once released,
// only appended, so that any older file can be brought forward.
const char* const kMigrations[] = {
    // 1: accounts, owned articles and per-day records.
    "CREATE TABLE accounts ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  nickname TEXT NOT NULL,"
    "  sex INTEGER NOT NULL DEFAULT 0,"
    "  gold INTEGER NOT NULL DEFAULT 0 CHECK (gold >= 0),"
    "  skin INTEGER NOT NULL DEFAULT 0,"
    "  effect INTEGER NOT NULL DEFAULT 0,"
    "  portrait_url TEXT NOT NULL DEFAULT '',"
    "  portrait BLOB,"
    "  account_type INTEGER NOT NULL DEFAULT 0,"
    "  credential_salt BLOB NOT NULL,"
    "  credential_hash BLOB NOT NULL,"
    "  total_mass INTEGER NOT NULL DEFAULT 0,"
    "  total_kills INTEGER NOT NULL DEFAULT 0,"
    "  matches INTEGER NOT NULL DEFAULT 0,"
    "  created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    // Ids of players start high, so that they never look like the small ids robots get in a room.
    "INSERT INTO sqlite_sequence (name, seq) VALUES ('accounts', 100000);"
    "CREATE TABLE articles ("
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  article_id INTEGER NOT NULL,"
    "  expires_at INTEGER NOT NULL DEFAULT 0,"
    "  PRIMARY KEY (account_id, article_id));"
    "CREATE TABLE day_records ("
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  day TEXT NOT NULL,"
    "  room_type INTEGER NOT NULL,"
    "  best_mass INTEGER NOT NULL,"
    "  best_kills INTEGER NOT NULL,"
    "  PRIMARY KEY (account_id, day, room_type));"
    "CREATE INDEX day_records_by_day ON day_records (day, room_type, best_mass DESC);",
};
// The number of entries is the version this server writes: one entry gives 1, and appending a
// second gives 2 and makes a version 1 file run just the new entry.
constexpr int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);

// A prepared statement that finalises itself.
class Statement {
public:
    // A failed prepare leaves _stmt null, on which the binds do nothing and step() reports
    // SQLITE_ERROR, so the methods below can chain binds and test the step alone.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            Log::error("store: cannot prepare statement: %s", sqlite3_errmsg(db));
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return _stmt != nullptr; }
    Statement& bind(int i, int64_t v) {
        if (_stmt) sqlite3_bind_int64(_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLite copies the bytes, so a temporary may be bound. Parameters count from 1, result
        // columns from 0.
        if (_stmt) sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& v) {
        if (_stmt) sqlite3_bind_blob(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    int64_t integer(int col) const { return sqlite3_column_int64(_stmt, col); }
    // Serves TEXT and BLOB columns alike; the length comes from SQLite, so zero bytes inside a
    // salt or picture survive. The pointer is fetched before the length, as fetching it may
    // convert the value. NULL and a zero-length blob both give an empty string.
    std::string text(int col) const {
        const void* p = sqlite3_column_blob(_stmt, col);
        return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(_stmt, col))) : std::string();
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};
}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own lock on the connection, so _db must not be used by two threads at
    // once; checkpointLoop() therefore opens a second one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = std::string("cannot open store: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open can still hand back a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns db and an early return closes it, so the error text has to be built
    // before the return.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    sqlite3_busy_timeout(db, 2000);
    // A file this server cannot own is refused before anything (even the journal mode) is written to it.
    const int version = store->schemaVersion();
    // Opening does not yet read the file, so one that is no database shows up only here, as -1. A
    // new file reports 0 and passes.
    if (version < 0 || version > kSchemaVersion) {
        error = version < 0 ? std::string("store is not a database: ") + sqlite3_errmsg(db)
                            : "store has schema " + std::to_string(version) + ", newer than this server's " +
                                  std::to_string(kSchemaVersion);
        return nullptr;
    }
    // WAL: readers never block the writer and a killed process leaves a log that the next open replays.
    // synchronous=NORMAL: a commit is in the log before it returns, so a killed process loses nothing
    // committed; only a power loss can take the last commits back (never corrupting the file). FULL
    // would put a disk flush into every login and every finished match on the io thread.
    // No automatic checkpoints on this connection: they would flush the disk in the middle of a tick;
    // a thread of the store's own does them (checkpointLoop).
    if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec("PRAGMA synchronous=NORMAL") ||
        !store->exec("PRAGMA foreign_keys=ON") || !store->exec("PRAGMA wal_autocheckpoint=0")) {
        error = std::string("store is not usable: ") + sqlite3_errmsg(db);
        return nullptr;
    }
    if (!store->migrate(error)) return nullptr;
    store->_path = path;
    // Started last, because the thread reads _path. It holds a plain pointer, which stays valid
    // when the unique_ptr moves to the caller.
    store->_checkpointer = std::thread([s = store.get()] { s->checkpointLoop(); });
    return store;
}

SqliteStore::~SqliteStore() {
    // Not joinable when open() gave up before starting the thread.
    if (_checkpointer.joinable()) {
        {
            // Under the lock the thread either sees the flag before it waits or is already waiting
            // and gets the notify. Otherwise the wake could fall between the two and the join
            // would last up to a whole interval.
            std::lock_guard<std::mutex> hold(_checkpointLock);
            _stopping = true;
        }
        _checkpointWake.notify_all();
        _checkpointer.join();
    }
    sqlite3_close(_db);
}

void SqliteStore::checkpointLoop() {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database; open()
    // has already made it.
    if (sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Log::error("store: no connection for checkpoints: %s", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 100);
    std::unique_lock<std::mutex> hold(_checkpointLock);
    while (!_stopping) {
        // Gives up the lock while it waits, for five seconds or until notified. A spurious wake
        // only brings a checkpoint early.
        _checkpointWake.wait_for(hold, kCheckpointInterval);
        if (_stopping) break;
        // The lock is free during the disk work, so the destructor can set _stopping meanwhile.
        // That notify finds nobody waiting, but the loop condition reads the flag after relocking.
        hold.unlock();
        // PASSIVE: copies what no reader holds back and never waits for the server's connection.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        hold.lock();
    }
    sqlite3_close(db);
}

bool SqliteStore::exec(const char* sql) { return SqliteSchema::exec(_db, sql, "store"); }

// user_version is a number in the file's header, 0 in a new file; -1 stands for a query that could
// not run.
int SqliteStore::schemaVersion() const {
    Statement q(_db, "PRAGMA user_version");
    return q.step() == SQLITE_ROW ? static_cast<int>(q.integer(0)) : -1;
}

bool SqliteStore::migrate(std::string& error) {
    const int version = schemaVersion();
    if (version < 0) {
        error = std::string("store is not a database: ") + sqlite3_errmsg(_db);
        return false;
    }
    if (version > kSchemaVersion) {
        error = "store has schema " + std::to_string(version) + ", newer than this server's " +
                std::to_string(kSchemaVersion);
        return false;
    }
    // Each round commits its tables together with the new version number, so a failure leaves the
    // file at the last finished version. A new file starts at v = 0, runs kMigrations[0] and ends
    // at version 1.
    for (int v = version; v < kSchemaVersion; ++v) {
        SqliteTransaction tx(_db);
        const std::string bump = "PRAGMA user_version=" + std::to_string(v + 1);
        if (!tx.begun() || !exec(kMigrations[v]) || !exec(bump.c_str()) || !tx.commit()) {
            error = "store migration to schema " + std::to_string(v + 1) + " failed: " + sqlite3_errmsg(_db);
            return false;
        }
        Log::info("store: schema now at version %d", v + 1);
    }
    return true;
}

// The nickname needs the id, which exists only after the insert, so the row goes in with an empty
// name and is updated in the same transaction. With the sequence seeded at 100000, the first
// account gets id 100001 and the name Guest100001.
std::optional<Account> SqliteStore::createGuest(const CredentialHash& credential, int32_t startingGold) {
    SqliteTransaction tx(_db);
    if (!tx.begun()) return std::nullopt;
    Statement insert(_db,
                     "INSERT INTO accounts (nickname, gold, credential_salt, credential_hash) VALUES ('', ?, ?, ?)");
    insert.bind(1, startingGold).bindBlob(2, credential.salt).bindBlob(3, credential.hash);
    if (insert.step() != SQLITE_DONE) return std::nullopt;
    const int64_t id = sqlite3_last_insert_rowid(_db);
    Statement name(_db, "UPDATE accounts SET nickname = 'Guest' || id WHERE id = ?");
    name.bind(1, id);
    if (name.step() != SQLITE_DONE || !tx.commit()) return std::nullopt;
    // Read back from the table, so the columns left to their schema defaults are filled in too.
    return loadAccount(static_cast<int32_t>(id));
}

std::optional<Account> SqliteStore::loadAccount(int32_t userId) {
    Statement q(_db,
                "SELECT nickname, sex, gold, skin, effect, portrait_url, portrait, account_type, total_mass, "
                "total_kills, matches FROM accounts WHERE id = ?");
    q.bind(1, userId);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    Account a;
    a.userId = userId;
    // The column numbers follow the SELECT list; a column put in the middle shifts all those after
    // it.
    a.nickname = q.text(0);
    a.sex = q.integer(1) != 0;
    a.gold = static_cast<int32_t>(q.integer(2));
    a.skin = static_cast<int32_t>(q.integer(3));
    a.effect = static_cast<int32_t>(q.integer(4));
    a.portraitUrl = q.text(5);
    a.portrait = q.text(6);
    a.accountType = static_cast<int32_t>(q.integer(7));
    a.totalMass = q.integer(8);
    a.totalKills = static_cast<int32_t>(q.integer(9));
    a.matches = static_cast<int32_t>(q.integer(10));
    // Articles come whatever their expires_at, which is passed along with the id.
    Statement articles(_db, "SELECT article_id, expires_at FROM articles WHERE account_id = ? ORDER BY article_id");
    articles.bind(1, userId);
    while (articles.step() == SQLITE_ROW) {
        a.articles.push_back({static_cast<int32_t>(articles.integer(0)), articles.integer(1)});
    }
    return a;
}

bool SqliteStore::loadCredential(int32_t userId, std::optional<CredentialHash>& out) {
    // Cleared first, so that neither a failed query nor a missing account leaves an earlier value
    // in out.
    out.reset();
    Statement q(_db, "SELECT credential_salt, credential_hash FROM accounts WHERE id = ?");
    q.bind(1, userId);
    const int step = q.step();
    if (step == SQLITE_ROW) out = CredentialHash{q.text(0), q.text(1)};
    // A row means found and DONE means no such account; both are answers. Any other code is a
    // failure.
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool SqliteStore::recordMatch(const MatchResult& r) {
    SqliteTransaction tx(_db);
    if (!tx.begun()) return false;
    Statement totals(_db,
                     "UPDATE accounts SET total_mass = total_mass + ?, total_kills = total_kills + ?, "
                     "matches = matches + 1, gold = gold + ? WHERE id = ?");
    totals.bind(1, r.mass).bind(2, r.kills).bind(3, r.gold).bind(4, r.userId);
    // An UPDATE that matches no account still ends in DONE, so the row count is what catches an
    // unknown id. A gold change that would take the balance below zero fails the step through the
    // table's CHECK.
    if (totals.step() != SQLITE_DONE || sqlite3_changes(_db) != 1) return false;
    // Mass and kills come from the same match, the heaviest of the day. With 500 mass and 3 kills
    // stored, a match of 400 and 9 changes nothing, while 600 and 1 replaces both. Equal mass
    // keeps the stored kills. Both expressions see the old row, so their order does not matter.
    Statement day(_db,
                  "INSERT INTO day_records (account_id, day, room_type, best_mass, best_kills) VALUES (?, ?, ?, ?, ?) "
                  "ON CONFLICT (account_id, day, room_type) DO UPDATE SET "
                  "best_kills = CASE WHEN excluded.best_mass > best_mass THEN excluded.best_kills ELSE best_kills END, "
                  "best_mass = MAX(best_mass, excluded.best_mass)");
    day.bind(1, r.userId).bind(2, r.day).bind(3, r.roomType).bind(4, r.mass).bind(5, r.kills);
    if (day.step() != SQLITE_DONE) return false;
    return tx.commit();
}

std::optional<DayBest> SqliteStore::dayBest(int32_t roomType, const std::string& day) {
    // On equal mass the lowest account id wins, which keeps the answer stable between calls.
    Statement q(_db,
                "SELECT d.account_id, a.nickname, d.best_mass, d.best_kills FROM day_records d "
                "JOIN accounts a ON a.id = d.account_id WHERE d.day = ? AND d.room_type = ? "
                "ORDER BY d.best_mass DESC, d.account_id LIMIT 1");
    q.bind(1, day).bind(2, roomType);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return DayBest{static_cast<int32_t>(q.integer(0)), q.text(1), static_cast<int32_t>(q.integer(2)),
                   static_cast<int32_t>(q.integer(3))};
}

bool SqliteStore::checkIntegrity(std::string& report) {
    report.clear();
    // A sound file yields the single row "ok"; otherwise there is a line for each finding.
    Statement q(_db, "PRAGMA integrity_check");
    while (q.step() == SQLITE_ROW) {
        if (!report.empty()) report += "\n";
        report += q.text(0);
    }
    // integrity_check does not cover foreign keys, so they are queried apart. A violation is
    // appended even after "ok", which makes the final comparison fail.
    Statement fk(_db, "PRAGMA foreign_key_check");
    while (fk.step() == SQLITE_ROW) report += "\nforeign key violation in " + fk.text(0);
    return report == "ok";
}
