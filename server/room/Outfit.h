// What a player's snake wears: the account's chosen skin and trail, each only while the account still owns
// it. A rental that has ended leaves the stored choice in place (buying the article again makes it count
// again), but neither a match nor the lobby's records show it any longer: the skin goes back to the default
// one and the trail to none. The default skin is every player's without buying it.
#pragma once

#include <cstdint>

#include "store/Account.h"

struct Outfit {
    static constexpr int32_t kDefaultSkin = 0;
    static constexpr int32_t kNoEffect = 0;

    int32_t skin = kDefaultSkin;
    int32_t effect = kNoEffect;

    // The outfit at wallNowMs (wall-clock milliseconds since the epoch, the time rentals end in).
    static Outfit worn(const Account& account, int64_t wallNowMs);
    // Whether the account owns the article at wallNowMs: bought for good, or rented until after then.
    static bool owns(const Account& account, int32_t articleId, int64_t wallNowMs);
};
