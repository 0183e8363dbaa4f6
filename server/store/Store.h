// Where accounts live. The lobby and the rooms talk only to this interface, so that a second backend (one
// database for several server machines) can stand in for SQLite without touching them. Every operation
// either completes or leaves the stored data as it was.
#pragma once

#include <optional>
#include <string>

#include "store/Account.h"

class Store {
public:
    virtual ~Store() = default;

    // A new guest account with the given credential hash and starting gold; its nickname names its id.
    virtual std::optional<Account> createGuest(const CredentialHash& credential, int32_t startingGold) = 0;
    virtual std::optional<Account> loadAccount(int32_t userId) = 0;
    // The credential hash of an account into out (empty when there is no such account); false when the
    // store could not answer, which is not the same as "no such account".
    virtual bool loadCredential(int32_t userId, std::optional<CredentialHash>& out) = 0;
    // Adds the match to the account's totals and to its day's record, and the gold it earned to the
    // account's gold, in one transaction.
    virtual bool recordMatch(const MatchResult& result) = 0;
    // The best mass reached on day in room type, or none when nobody finished a match there that day.
    virtual std::optional<DayBest> dayBest(int32_t roomType, const std::string& day) = 0;
    // The backend's own consistency check; report holds its findings.
    virtual bool checkIntegrity(std::string& report) = 0;
};
