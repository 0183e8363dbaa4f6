// What the store keeps per player, in the order the lobby hands it out (the Player record first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OwnedArticle {
    int32_t articleId = 0;
    int64_t expiresAt = 0;  // server milliseconds since the epoch; 0 = never
};

struct Account {
    int32_t userId = 0;
    std::string nickname;
    bool sex = false;
    int32_t gold = 0;
    std::vector<OwnedArticle> articles;
    int32_t skin = 0;    // worn skin
    int32_t effect = 0;  // worn trail effect, 0 = none
    std::string portraitUrl;
    std::string portrait;  // picture bytes the player uploaded; empty = the skin's default avatar
    int32_t accountType = 0;  // 0 guest
    // Totals over every finished match.
    int64_t totalMass = 0;
    int32_t totalKills = 0;
    int32_t matches = 0;
};

// A stored credential: never the credential itself, only a salted hash of it.
struct CredentialHash {
    std::string salt;
    std::string hash;
};

// One player's finished match in one room type.
struct MatchResult {
    int32_t userId = 0;
    int32_t roomType = 0;
    int32_t mass = 0;   // final mass
    int32_t kills = 0;
    std::string day;    // "YYYY-MM-DD" in UTC, the day the match ended
    int32_t gold = 0;   // earned in the match: added to the account's gold with the result
};

// The best match of one day in one room type, with its holder.
struct DayBest {
    int32_t userId = 0;
    std::string nickname;
    int32_t mass = 0;
    int32_t kills = 0;
};
