// What the lobby keeps for the players' social side: friendships and friend requests, mails (some with
// gold), and the gold earned by sharing, per account and per day. Every change is one transaction that
// either completes or leaves the stored data as it was; the checks a change depends on (is the gold of
// this mail still there, how much has been earned today) are made inside that transaction, so that two
// connections or two lobby processes asking at once change the data once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SocialStore {
public:
    // Mail statuses as the game numbers them.
    enum MailStatus : int32_t { kUnread = 0, kRead = 1, kTaken = 2, kDeleted = 3 };
    // A mail of this type carries gold.
    static constexpr int32_t kGoldMailType = 1;

    // How a change to read, taken or deleted settles for a stored mail (its type, gold and whether that
    // gold was taken): refused, or applied and collecting the mail's gold or not. The game adds a mail's
    // gold to its count when a change of it is confirmed: a change that would collect gold already
    // collected (the same mail asked twice, by one request or two) is refused whole, so that no answer ever
    // confirms gold that was not credited.
    enum class MailChangeRule { Refused, Applies, Collects };
    static MailChangeRule mailChangeRule(int32_t status, int64_t type, int64_t gold, bool goldTaken) {
        const bool goldMail = type == kGoldMailType && gold > 0;
        const bool holdsGold = goldMail && !goldTaken;
        if (status != kDeleted && (goldMail ? !holdsGold : status == kTaken)) return MailChangeRule::Refused;
        return holdsGold && status != kDeleted ? MailChangeRule::Collects : MailChangeRule::Applies;
    }

    // One row of a player's friend lists.
    struct FriendEntry {
        enum class Kind { Friend, RequestIn, RequestOut };
        int32_t userId = 0;
        std::string nickname;
        bool sex = false;
        int32_t skin = 0;
        Kind kind = Kind::Friend;
    };

    enum class AddFriend { Requested, BecameFriends, AlreadyRequested, AlreadyFriends, Self, NoAccount, Failed };

    struct MailDraft {
        int32_t type = 0;
        std::string title;
        std::string value;
        int32_t gold = 0;
    };
    struct Mail {
        int32_t mailId = 0;
        int32_t type = 0;
        std::string title;
        std::string value;
        int32_t status = kUnread;
        int32_t gold = 0;
        bool goldTaken = false;
    };

    // One requested status change: (mail id, new status).
    using MailChange = std::pair<int32_t, int32_t>;
    enum class ChangeMails { Changed, Refused, Failed };

    enum class ShareCoins { Credited, CapReached, NoAccount, Failed };
    struct ShareTotals {
        int32_t total = 0;
        int32_t today = 0;
    };

    // What the share page shows of a player.
    struct ShareCard {
        std::string nickname;
        int64_t bestMass = 0;
        int32_t skin = 0;
    };

    virtual ~SocialStore() = default;

    // A request from userId to friendId; when friendId had asked userId already, they become friends.
    virtual AddFriend addFriend(int32_t userId, int32_t friendId) = 0;
    // userId agrees to the request requesterId sent; false when there is no such request.
    virtual bool agreeFriend(int32_t userId, int32_t requesterId) = 0;
    // userId refuses the request requesterId sent; false when there is no such request.
    virtual bool refuseFriend(int32_t userId, int32_t requesterId) = 0;
    // Ends a friendship on both sides; false when they were not friends.
    virtual bool removeFriend(int32_t userId, int32_t friendId) = 0;
    // Friends and requests both ways, oldest first; empty when the store could not answer (ok false).
    virtual std::vector<FriendEntry> friendsOf(int32_t userId, bool& ok) = 0;
    // The entry of otherId as userId's lists see it; none when they have nothing to do with each other.
    virtual std::optional<FriendEntry> relation(int32_t userId, int32_t otherId) = 0;
    virtual bool areFriends(int32_t userId, int32_t otherId) = 0;

    // Adds the mail to each of the accounts in one transaction; the new mail ids in the same order, or
    // none when any account is unknown or the store failed (then no mail was added).
    virtual std::optional<std::vector<int32_t>> addMail(const std::vector<int32_t>& userIds, const MailDraft& draft) = 0;
    // The welcome mail of an account, added unless it was added before (whatever became of it since);
    // its id when it was added now, 0 when it existed, none on failure.
    virtual std::optional<int32_t> addWelcomeMail(int32_t userId, const MailDraft& draft) = 0;
    // Mails of the account that are not deleted, oldest first; ok false when the store could not answer.
    virtual std::vector<Mail> mailsOf(int32_t userId, bool& ok) = 0;
    // Every account's id (for a mail to everyone).
    virtual std::optional<std::vector<int32_t>> allAccounts() = 0;
    // Applies every change or none. A change to read or taken collects the gold of a gold mail still
    // holding some into goldCredited; a change to read or taken of a gold mail whose gold is gone, to
    // taken of a mail without gold, back to unread or to an unknown status, and a mail that is not the
    // account's (or is deleted) refuse them all.
    virtual ChangeMails changeMails(int32_t userId, const std::vector<MailChange>& changes, int32_t& goldCredited) = 0;

    // Adds coins gold to the account and to day's share total, unless that would take day's total above
    // dailyCap.
    virtual ShareCoins addShareCoins(int32_t userId, const std::string& day, int32_t coins, int32_t dailyCap) = 0;
    virtual std::optional<ShareTotals> shareTotals(int32_t userId, const std::string& day) = 0;

    // The share page's view of an account; none when there is no such account (or the store failed).
    virtual std::optional<ShareCard> shareCard(int32_t userId) = 0;
};
