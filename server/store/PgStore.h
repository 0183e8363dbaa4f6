// The accounts in PostgreSQL, for several server processes (or machines) on one database. The same records
// and rules as SqliteStore, with the schema version in "store_schema"; statements and transactions run on
// one connection of the store's own, from the server's thread.
#pragma once

#include <memory>
#include <string>

#include "store/Store.h"

class PgConnection;

class PgStore : public Store {
public:
    // Connects with a postgresql:// URI and migrates; null with the reason in error (an unreachable
    // server, a refused login, a schema newer than this server's or tables that are not ours).
    static std::unique_ptr<PgStore> open(const std::string& conninfo, std::string& error);
    ~PgStore() override;

    // The schema version after open(); -1 when it cannot be read.
    int schemaVersion();

    std::optional<Account> createGuest(const CredentialHash& credential, int32_t startingGold) override;
    std::optional<Account> loadAccount(int32_t userId) override;
    bool loadCredential(int32_t userId, std::optional<CredentialHash>& out) override;
    bool recordMatch(const MatchResult& result) override;
    std::optional<DayBest> dayBest(int32_t roomType, const std::string& day) override;
    // The database checks its keys and constraints itself; this reads every table through (a damaged page
    // fails the read) and checks that the schema is this server's.
    bool checkIntegrity(std::string& report) override;

private:
    explicit PgStore(std::unique_ptr<PgConnection> db);

    std::unique_ptr<PgConnection> _db;
};
