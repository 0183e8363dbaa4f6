// The lobby services' store in PostgreSQL, beside the accounts PgStore keeps: a connection of its own,
// with the schema steps of its own indexes recorded in "lobby_schema". A purchase locks the buyer's
// account row (SELECT ... FOR NO KEY UPDATE, which does not hold back rows that only refer to the account)
// before it reads the balance and what is owned, so purchases of one account from any number of
// connections or lobby processes run one after another and spend the gold once.
#pragma once

#include <memory>
#include <string>

#include "store/LobbyStore.h"

class PgConnection;

class PgLobbyStore : public LobbyStore {
public:
    // Connects to the database PgStore has made and migrated; null with the reason in error otherwise.
    static std::unique_ptr<PgLobbyStore> open(const std::string& conninfo, std::string& error);
    ~PgLobbyStore() override;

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
    explicit PgLobbyStore(std::unique_ptr<PgConnection> db);
    bool updateAccount(const char* sql, int32_t userId, int64_t value);

    std::unique_ptr<PgConnection> _db;
};
