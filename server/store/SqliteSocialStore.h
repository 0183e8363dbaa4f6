// The social store on the accounts' SQLite file: a connection of its own (the file is in WAL mode, so the
// connections do not block each other's readers), the schema steps of its tables recorded in
// "social_schema", apart from the accounts' own version and the lobby's.
#pragma once

#include <memory>
#include <string>

#include "store/SocialStore.h"

struct sqlite3;

class SqliteSocialStore : public SocialStore {
public:
    // Opens the file the accounts store has made and migrated; null with the reason in error otherwise.
    static std::unique_ptr<SqliteSocialStore> open(const std::string& path, std::string& error);
    ~SqliteSocialStore() override;

    int schemaVersion();

    AddFriend addFriend(int32_t userId, int32_t friendId) override;
    bool agreeFriend(int32_t userId, int32_t requesterId) override;
    bool refuseFriend(int32_t userId, int32_t requesterId) override;
    bool removeFriend(int32_t userId, int32_t friendId) override;
    std::vector<FriendEntry> friendsOf(int32_t userId, bool& ok) override;
    std::optional<FriendEntry> relation(int32_t userId, int32_t otherId) override;
    bool areFriends(int32_t userId, int32_t otherId) override;

    std::optional<std::vector<int32_t>> addMail(const std::vector<int32_t>& userIds, const MailDraft& draft) override;
    std::optional<int32_t> addWelcomeMail(int32_t userId, const MailDraft& draft) override;
    std::vector<Mail> mailsOf(int32_t userId, bool& ok) override;
    std::optional<std::vector<int32_t>> allAccounts() override;
    ChangeMails changeMails(int32_t userId, const std::vector<MailChange>& changes, int32_t& goldCredited) override;

    ShareCoins addShareCoins(int32_t userId, const std::string& day, int32_t coins, int32_t dailyCap) override;
    std::optional<ShareTotals> shareTotals(int32_t userId, const std::string& day) override;
    std::optional<ShareCard> shareCard(int32_t userId) override;

private:
    explicit SqliteSocialStore(sqlite3* db) : _db(db) {}
    // The friend entries of userId, only that of otherId when it is not 0.
    std::vector<FriendEntry> entries(int32_t userId, int32_t otherId, bool& ok);
    bool accountExists(int32_t userId, bool& ok);
    // Inside a transaction whose other side's request is settled: drops userId's own request to otherId
    // and makes them friends on both sides.
    bool makeFriends(int32_t userId, int32_t otherId);
    // Adds gold to the balance unless it would pass the largest balance the game can show.
    bool creditGold(int32_t userId, int64_t gold);

    sqlite3* _db;
};
