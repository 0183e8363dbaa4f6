/*
 * Gives each store test a fresh SQLite file or PostgreSQL database and opens the stores on it. The
 * location chosen by freshLocation is kept in the fixture, and the open functions, execRaw and
 * contents all work on it, so it must be set before any of them is called. execRaw and contents go
 * around the store classes, using a connection of their own or the file itself. The PostgreSQL
 * databases come from one shared server, registered as a global test environment.
 */
#include "StoreSuite.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include "PostgresEnvironment.h"
#include "PostgresServer.h"
#include "store/PgLobbyStore.h"
#include "store/PgStore.h"
#include "store/SqliteLobbyStore.h"
#include "store/SqliteStore.h"

using testsupport::PostgresServer;

namespace {
// One cluster for the whole program, made when the first PostgreSQL case runs.
[[maybe_unused]] ::testing::Environment* const kPostgres = ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

// The rows of a query's first column, one per line; "" when it fails.
std::string pgColumn(PGconn* db, const std::string& sql) {
    PGresult* r = PQexec(db, sql.c_str());
    std::string out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        // Each value is copied with a newline after it, the last one included. contents relies on
        // that when it splits the table names.
        for (int row = 0; row < PQntuples(r); ++row) out += std::string(PQgetvalue(r, row, 0)) + "\n";
    } else {
        // A failed query puts its error message into the result, so it shows up in what contents
        // returns.
        out = std::string("failed: ") + PQresultErrorMessage(r);
    }
    PQclear(r);
    return out;
}
}  // namespace

// The result becomes part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
std::string backendName(const ::testing::TestParamInfo<StoreLocation::Kind>& info) {
    return info.param == StoreLocation::Kind::Postgres ? "PostgreSQL" : "SQLite";
}

void StoreSuite::freshLocation() {
    if (!isPostgres()) {
        _location = StoreLocation::sqliteFile(dir.file(SqliteStore::kFileName));
        // SQLite may keep a write-ahead log and its index beside the file. They are removed with
        // it so that no old log is met by the new database; a file that does not exist is simply
        // skipped.
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((_location.target() + suffix).c_str());
        return;
    }
    PostgresServer* server = PostgresServer::shared();
    ASSERT_NE(server, nullptr);
    const std::string uri = server->createDatabase();
    ASSERT_FALSE(uri.empty());
    std::string error;
    ASSERT_TRUE(StoreLocation::parse(uri, _location, error)) << error;
}

// A null store is reported with EXPECT, which lets the function return it, so callers must check
// before use.
std::unique_ptr<Store> StoreSuite::openAccounts() {
    std::string error;
    std::unique_ptr<Store> store = _location.openAccounts(error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

std::unique_ptr<LobbyStore> StoreSuite::openLobby() {
    std::string error;
    std::unique_ptr<LobbyStore> store = _location.openLobby(error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

std::unique_ptr<SocialStore> StoreSuite::openSocial() {
    std::string error;
    std::unique_ptr<SocialStore> store = _location.openSocial(error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

bool StoreSuite::execRaw(const std::string& sql) {
    if (!isPostgres()) {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(_location.target().c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // sqlite3_open usually gives a handle even when it fails, so the close runs on both
        // outcomes; closing null does nothing.
        sqlite3_close(db);
        return ok;
    }
    PGconn* db = PQconnectdb(_location.target().c_str());
    PGresult* r = PQexec(db, sql.c_str());
    // A statement such as UPDATE ends with the first status, and one that returns rows with the
    // second.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    PQfinish(db);
    return ok;
}

std::string StoreSuite::contents() {
    if (!isPostgres()) {
        std::ifstream in(_location.target(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    PGconn* db = PQconnectdb(_location.target().c_str());
    std::string out;
    const std::string tables = pgColumn(db, "SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY 1");
    out += tables;
    size_t start = 0;
    // Cuts the list at each newline: "a\nb\n" gives a, then b, and the search after the last
    // newline ends the loop.
    for (size_t end = tables.find('\n'); end != std::string::npos; start = end + 1, end = tables.find('\n', start)) {
        const std::string table = tables.substr(start, end - start);
        // Casting the whole row to text makes it a single column, as pgColumn needs. Sorting makes
        // the result independent of the order in which rows are stored.
        out += pgColumn(db, "SELECT t::text FROM \"" + table + "\" t ORDER BY 1");
    }
    PQfinish(db);
    return out;
}

// The version is not read through the base class, so the concrete type is found by a cast; -1
// means it is neither of the two.
int StoreSuite::schemaVersion(Store& store) {
    if (auto* pg = dynamic_cast<PgStore*>(&store)) return pg->schemaVersion();
    if (auto* sqlite = dynamic_cast<SqliteStore*>(&store)) return sqlite->schemaVersion();
    return -1;
}

int StoreSuite::schemaVersion(LobbyStore& store) {
    if (auto* pg = dynamic_cast<PgLobbyStore*>(&store)) return pg->schemaVersion();
    if (auto* sqlite = dynamic_cast<SqliteLobbyStore*>(&store)) return sqlite->schemaVersion();
    return -1;
}
