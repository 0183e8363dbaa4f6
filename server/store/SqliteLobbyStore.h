// The lobby services' store on the accounts' SQLite file: a connection of its own (the file is in WAL
// mode, so the two connections do not block each other's readers), with the schema steps of its own
// tables and indexes recorded in "lobby_schema", apart from the accounts' own version.
#pragma once

#include <memory>
#include <string>

#include "store/LobbyStore.h"

struct sqlite3;

class SqliteLobbyStore : public LobbyStore {
public:
    // Opens the file the accounts store has made and migrated; null with the reason in error otherwise.
    static std::unique_ptr<SqliteLobbyStore> open(const std::string& path, std::string& error);
    ~SqliteLobbyStore() override;

    int schemaVersion();

    Purchase buyArticle(int32_t userId, int32_t articleId, int32_t price, int64_t expiresAtMs,
                        int64_t nowMs) override;
    std::optional<bool> ownsArticle(int32_t userId, int32_t articleId, int64_t nowMs) override;
    bool wearSkin(int32_t userId, int32_t skin) override;
    bool wearEffect(int32_t userId, int32_t effect) override;
    bool setProfile(int32_t userId, const std::string& nickname, bool sex) override;
    std::vector<RankLine> rankBoard(int32_t roomType, Measure measure, int limit) override;
    bool standing(int32_t userId, int32_t roomType, Measure measure, int64_t& value, int32_t& place) override;

private:
    explicit SqliteLobbyStore(sqlite3* db) : _db(db) {}
    bool updateAccount(const char* sql, int32_t userId, int64_t value);

    sqlite3* _db;
};
