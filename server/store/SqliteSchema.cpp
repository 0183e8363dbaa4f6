/*
 * Opens connections to a shared database file and brings a store's own tables up to date. A store
 * calls openShared first and then migrate on the connection it got, which it must close itself.
 * Progress is kept in the named version table, so several stores can migrate the same file
 * independently.
 */
#include "store/SqliteSchema.h"

#include <sqlite3.h>

#include "Log.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace {
constexpr int kBusyTimeoutMs = 2000;
}  // namespace

sqlite3* SqliteSchema::openShared(const std::string& path, const char* what, std::string& error) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database. NOMUTEX means
    // that two threads must not use the connection at the same time.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message must be read before
        // the close.
        error = std::string("cannot open the ") + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite keeps this setting per connection, so it has to be made on each open for REFERENCES
    // to be enforced.
    if (!exec(db, "PRAGMA foreign_keys=ON", what)) {
        error = std::string("the ") + what + " is not usable: " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool SqliteSchema::exec(sqlite3* db, const char* sql, const char* tag) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Log::error("%s: %s", tag, message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

int SqliteSchema::version(sqlite3* db, const char* versionTable) {
    SqliteStatement q(db, std::string("SELECT version FROM ") + versionTable);
    return q.step() == SQLITE_ROW ? static_cast<int>(q.integer(0)) : 0;
}

bool SqliteSchema::migrate(sqlite3* db, const char* versionTable, const char* const* steps, int count,
                           std::string& error) {
    const std::string table = versionTable;
    if (!exec(db, ("CREATE TABLE IF NOT EXISTS " + table + " (version INTEGER NOT NULL)").c_str(), versionTable)) {
        error = "the schema table " + table + " cannot be made";
        return false;
    }
    const int current = version(db, versionTable);
    if (current > count) {
        error = table + " is at schema " + std::to_string(current) + ", newer than this server's " +
                std::to_string(count);
        return false;
    }
    for (int v = current; v < count; ++v) {
        SqliteTransaction tx(db);
        // The first step inserts the single version row and later ones update it: from 0 to 1
        // inserts 1, from 1 to 2 sets 2. The number is written in the step's own transaction, so
        // they are committed together.
        SqliteStatement bump(db, v == 0 ? "INSERT INTO " + table + " (version) VALUES (?)"
                                        : "UPDATE " + table + " SET version = ?");
        bump.bind(1, v + 1);
        if (!tx.begun() || !exec(db, steps[v], versionTable) || bump.step() != SQLITE_DONE || !tx.commit()) {
            error = table + " migration to schema " + std::to_string(v + 1) + " failed: " + sqlite3_errmsg(db);
            return false;
        }
        Log::info("%s: schema now at version %d", versionTable, v + 1);
    }
    return true;
}
