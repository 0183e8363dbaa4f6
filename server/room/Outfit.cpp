/*
 * Filters an account's chosen skin and effect by what it owns at a given time, leaving the account
 * unchanged.
 */
#include "room/Outfit.h"

bool Outfit::owns(const Account& account, int32_t articleId, int64_t wallNowMs) {
    // Keeps looking past an expired entry, since another for the same article may still be valid.
    for (const OwnedArticle& owned : account.articles)
        if (owned.articleId == articleId && (owned.expiresAt == 0 || owned.expiresAt > wallNowMs)) return true;
    return false;
}

Outfit Outfit::worn(const Account& account, int64_t wallNowMs) {
    Outfit outfit;
    if (account.skin == kDefaultSkin || owns(account, account.skin, wallNowMs)) outfit.skin = account.skin;
    if (account.effect != kNoEffect && owns(account, account.effect, wallNowMs)) outfit.effect = account.effect;
    return outfit;
}
