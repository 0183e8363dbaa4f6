// What the lobby services keep beside the accounts: purchases and what is worn, profile changes, and the
// leaderboards read from the finished matches. Every change is one transaction that either completes or
// leaves the stored data as it was, so that a purchase takes its gold exactly once even when several
// connections (or several lobby processes on one database) ask at the same moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LobbyStore {
public:
    enum class Purchase { Bought, NotEnoughGold, AlreadyOwned, NoAccount, Failed };

    // What a leaderboard measures in a room type.
    enum class Measure { BestMass, BestKills };

    struct RankLine {
        int32_t userId = 0;
        std::string nickname;
        int64_t value = 0;
        int32_t skin = 0;
    };

    virtual ~LobbyStore() = default;

    // Takes price gold and records the article (until expiresAtMs, 0 = for good), unless the account has
    // too little gold or owns the article already (a rental that ended at or before nowMs is not owned:
    // buying it again renews it).
    virtual Purchase buyArticle(int32_t userId, int32_t articleId, int32_t price, int64_t expiresAtMs,
                                int64_t nowMs) = 0;
    // Whether the account owns the article at nowMs; empty when the store could not answer.
    virtual std::optional<bool> ownsArticle(int32_t userId, int32_t articleId, int64_t nowMs) = 0;
    virtual bool wearSkin(int32_t userId, int32_t skin) = 0;
    virtual bool wearEffect(int32_t userId, int32_t effect) = 0;
    virtual bool setProfile(int32_t userId, const std::string& nickname, bool sex) = 0;

    // The best `limit` players of a room type by the measure, best first (ties: the older account first).
    virtual std::vector<RankLine> rankBoard(int32_t roomType, Measure measure, int limit) = 0;
    // The account's value and place (1 = best) on that board; place 0 when it has no match there.
    virtual bool standing(int32_t userId, int32_t roomType, Measure measure, int64_t& value, int32_t& place) = 0;
};
