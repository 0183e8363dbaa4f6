// The social store in PostgreSQL, beside the accounts PgStore keeps: a connection of its own, the schema
// steps of its tables recorded in "social_schema". A change that depends on what it reads locks the
// accounts it concerns first (SELECT ... FOR NO KEY UPDATE, both of a pair in id order, so that two changes never
// wait for each other), so that two connections or lobby processes asking at once change the data once:
// a gold mail is taken once, a day's share coins stop at the cap, two players asking each other at the
// same moment become friends.
#pragma once

#include <memory>
#include <string>

#include "store/SocialStore.h"

class PgConnection;

class PgSocialStore : public SocialStore {
public:
    // Connects to the database PgStore has made and migrated; null with the reason in error otherwise.
    static std::unique_ptr<PgSocialStore> open(const std::string& conninfo, std::string& error);
    ~PgSocialStore() override;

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
    explicit PgSocialStore(std::unique_ptr<PgConnection> db);
    // The friend entries of userId, only that of otherId when it is not 0.
    std::vector<FriendEntry> entries(int32_t userId, int32_t otherId, bool& ok);
    // Locks the rows of the accounts (one or two) until the transaction ends; how many exist, -1 on failure.
    int lockAccounts(int32_t first, int32_t second);
    // Adds gold to the balance unless it would pass the largest balance the game can show.
    bool creditGold(int32_t userId, int64_t gold);
    // The request from -> to is gone (deleted now) and the two are friends on both sides.
    bool makeFriends(int32_t from, int32_t to);

    std::unique_ptr<PgConnection> _db;
};
