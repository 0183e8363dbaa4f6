/*
 * Keeps friendships, friend requests, mails with gold attached and daily share rewards for the
 * accounts in a SQLite file. Changes that touch several rows run in a transaction and commit last,
 * so an early return leaves without committing. Gold from mails and from shares reaches the
 * balance through one helper that enforces the upper limit. A friendship is stored as two mirrored
 * rows, and a request as one row from asker to asked that is deleted when it is answered. List
 * reads report failure separately from an empty result.
 */
#include "store/SqliteSocialStore.h"

#include <sqlite3.h>

#include <limits>

#include "Log.h"
#include "store/SqliteSchema.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace {

// Each entry brings the social part of the schema from its index to index + 1; released entries are
// never edited, only appended to.
const char* const kMigrations[] = {
    // 1: friendships (one row per side), requests, mails, the daily share totals.
    "CREATE TABLE friend_requests ("
    "  from_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  to_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  PRIMARY KEY (from_id, to_id));"
    "CREATE INDEX friend_requests_to ON friend_requests (to_id);"
    "CREATE TABLE friendships ("
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  friend_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  PRIMARY KEY (account_id, friend_id));"
    "CREATE TABLE mails ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  type INTEGER NOT NULL,"
    "  title TEXT NOT NULL,"
    "  value TEXT NOT NULL,"
    "  status INTEGER NOT NULL DEFAULT 0,"
    "  gold INTEGER NOT NULL DEFAULT 0 CHECK (gold >= 0),"
    "  gold_taken INTEGER NOT NULL DEFAULT 0,"
    "  welcome INTEGER NOT NULL DEFAULT 0,"
    "  created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    "CREATE INDEX mails_by_account ON mails (account_id, id);"
    // One welcome mail per account, ever: adding it again is a no-op.
    "CREATE UNIQUE INDEX mails_one_welcome ON mails (account_id) WHERE welcome = 1;"
    "CREATE TABLE share_days ("
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  day TEXT NOT NULL,"
    "  coins INTEGER NOT NULL CHECK (coins >= 0),"
    "  PRIMARY KEY (account_id, day));",
};
constexpr int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);
constexpr const char* kTag = "social store";
constexpr const char* kVersionTable = "social_schema";
// Balances and credited sums are handled as int64_t here but must still fit an int32_t, as
// goldCredited and the share totals are returned in that type.
constexpr int64_t kMaxBalance = std::numeric_limits<int32_t>::max();

// Friends first, then requests in and out, each in the order they were made.
constexpr const char* kEntriesSql =
    "SELECT a.id, a.nickname, a.sex, a.skin, e.kind FROM ("
    "  SELECT friend_id AS other, 0 AS kind, rowid AS made FROM friendships WHERE account_id = ?1"
    "  UNION ALL SELECT from_id, 1, rowid FROM friend_requests WHERE to_id = ?1"
    "  UNION ALL SELECT to_id, 2, rowid FROM friend_requests WHERE from_id = ?1"
    ") e JOIN accounts a ON a.id = e.other WHERE ?2 = 0 OR e.other = ?2 ORDER BY e.kind, e.made";

}  // namespace

std::unique_ptr<SqliteSocialStore> SqliteSocialStore::open(const std::string& path, std::string& error) {
    sqlite3* db = SqliteSchema::openShared(path, kTag, error);
    if (!db) return nullptr;
    std::unique_ptr<SqliteSocialStore> store(new SqliteSocialStore(db));
    // The store already owns db, so returning on a failed migration also closes the connection.
    if (!SqliteSchema::migrate(db, kVersionTable, kMigrations, kSchemaVersion, error)) return nullptr;
    return store;
}

SqliteSocialStore::~SqliteSocialStore() { sqlite3_close(_db); }

int SqliteSocialStore::schemaVersion() { return SqliteSchema::version(_db, kVersionTable); }

// The result alone is ambiguous: false with ok true means there is no such account, false with ok
// false means the query failed.
bool SqliteSocialStore::accountExists(int32_t userId, bool& ok) {
    SqliteStatement q(_db, "SELECT 1 FROM accounts WHERE id = ?", kTag);
    q.bind(1, userId);
    const int step = q.step();
    ok = step == SQLITE_ROW || step == SQLITE_DONE;
    return step == SQLITE_ROW;
}

bool SqliteSocialStore::creditGold(int32_t userId, int64_t gold) {
    // Nothing to add counts as success without looking at the account, which lets a batch of mail
    // changes that collects no gold pass.
    if (gold == 0) return true;
    // The limit is tested by subtraction inside the update, so the check and the change are one
    // step. Adding 100 works for balances up to 2147483547; above that no row changes and the
    // result is false, as it is for an unknown account.
    SqliteStatement pay(_db, "UPDATE accounts SET gold = gold + ?1 WHERE id = ?2 AND gold <= ?3 - ?1", kTag);
    pay.bind(1, gold).bind(2, userId).bind(3, kMaxBalance);
    return pay.step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

// Asks for a friendship, or completes it when the other side has already asked. If 7 asked 9, the
// row (7, 9) exists; when 9 then adds 7, that row is deleted and the rows (9, 7) and (7, 9) go
// into friendships, giving BecameFriends.
SocialStore::AddFriend SqliteSocialStore::addFriend(int32_t userId, int32_t friendId) {
    if (userId == friendId) return AddFriend::Self;
    SqliteTransaction tx(_db);
    if (!tx.begun()) return AddFriend::Failed;
    bool ok = false;
    if (!accountExists(friendId, ok)) return ok ? AddFriend::NoAccount : AddFriend::Failed;
    if (areFriends(userId, friendId)) return AddFriend::AlreadyFriends;
    // Deleting the opposite request doubles as the test for it: one changed row means it was
    // there.
    SqliteStatement asked(_db, "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", kTag);
    asked.bind(1, friendId).bind(2, userId);
    if (asked.step() != SQLITE_DONE) return AddFriend::Failed;
    if (sqlite3_changes(_db) == 1) {
        // The other side asked first: asking back is agreeing.
        if (!makeFriends(userId, friendId)) return AddFriend::Failed;
        return tx.commit() ? AddFriend::BecameFriends : AddFriend::Failed;
    }
    SqliteStatement ask(_db, "INSERT OR IGNORE INTO friend_requests (from_id, to_id) VALUES (?, ?)", kTag);
    ask.bind(1, userId).bind(2, friendId);
    if (ask.step() != SQLITE_DONE) return AddFriend::Failed;
    // A repeated request hits the primary key and is ignored, so zero changed rows means it was
    // already pending.
    const bool fresh = sqlite3_changes(_db) == 1;
    if (!tx.commit()) return AddFriend::Failed;
    return fresh ? AddFriend::Requested : AddFriend::AlreadyRequested;
}

bool SqliteSocialStore::agreeFriend(int32_t userId, int32_t requesterId) {
    SqliteTransaction tx(_db);
    if (!tx.begun()) return false;
    SqliteStatement asked(_db, "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", kTag);
    asked.bind(1, requesterId).bind(2, userId);
    // Without a pending request from the other side there is nothing to agree to, so nobody can
    // make a friendship by agreeing alone.
    if (asked.step() != SQLITE_DONE || sqlite3_changes(_db) != 1) return false;
    return makeFriends(userId, requesterId) && tx.commit();
}

bool SqliteSocialStore::makeFriends(int32_t userId, int32_t otherId) {
    SqliteStatement own(_db, "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", kTag);
    own.bind(1, userId).bind(2, otherId);
    SqliteStatement both(_db, "INSERT OR IGNORE INTO friendships (account_id, friend_id) VALUES (?1, ?2), (?2, ?1)",
                         kTag);
    both.bind(1, userId).bind(2, otherId);
    // The count of deleted requests is not checked, since userId often has none of its own.
    // Friendship rows that already exist are skipped and do not count as a failure.
    return own.step() == SQLITE_DONE && both.step() == SQLITE_DONE;
}

// Only the request from requesterId to userId is dropped; one in the opposite direction stays.
bool SqliteSocialStore::refuseFriend(int32_t userId, int32_t requesterId) {
    SqliteStatement asked(_db, "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", kTag);
    asked.bind(1, requesterId).bind(2, userId);
    return asked.step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

bool SqliteSocialStore::removeFriend(int32_t userId, int32_t friendId) {
    SqliteStatement gone(_db,
                         "DELETE FROM friendships WHERE (account_id = ?1 AND friend_id = ?2) OR "
                         "(account_id = ?2 AND friend_id = ?1)",
                         kTag);
    gone.bind(1, userId).bind(2, friendId);
    // One statement: both sides go together or not at all.
    return gone.step() == SQLITE_DONE && sqlite3_changes(_db) > 0;
}

// Friends and both directions of requests come from one query, and otherId 0 switches its filter
// off, so 0 cannot stand for an account here.
std::vector<SocialStore::FriendEntry> SqliteSocialStore::entries(int32_t userId, int32_t otherId, bool& ok) {
    std::vector<FriendEntry> out;
    SqliteStatement q(_db, kEntriesSql, kTag);
    q.bind(1, userId).bind(2, otherId);
    int step;
    while ((step = q.step()) == SQLITE_ROW) {
        FriendEntry e;
        e.userId = static_cast<int32_t>(q.integer(0));
        e.nickname = q.text(1);
        e.sex = q.integer(2) != 0;
        e.skin = static_cast<int32_t>(q.integer(3));
        const int64_t kind = q.integer(4);
        e.kind = kind == 0 ? FriendEntry::Kind::Friend : kind == 1 ? FriendEntry::Kind::RequestIn
                                                                   : FriendEntry::Kind::RequestOut;
        out.push_back(std::move(e));
    }
    // The loop also ends on an error, so only SQLITE_DONE proves the list is complete; a partial
    // list is thrown away.
    ok = step == SQLITE_DONE;
    if (!ok) out.clear();
    return out;
}

std::vector<SocialStore::FriendEntry> SqliteSocialStore::friendsOf(int32_t userId, bool& ok) {
    return entries(userId, 0, ok);
}

std::optional<SocialStore::FriendEntry> SqliteSocialStore::relation(int32_t userId, int32_t otherId) {
    // An id of 0 would lift the filter in entries and return some unrelated friend.
    if (otherId == 0) return std::nullopt;
    bool ok = false;
    std::vector<FriendEntry> found = entries(userId, otherId, ok);
    if (found.empty()) return std::nullopt;
    return found.front();  // a friendship ranks before any request left over
}

// One direction is enough to ask, because friendships are written and removed on both sides
// together.
bool SqliteSocialStore::areFriends(int32_t userId, int32_t otherId) {
    SqliteStatement q(_db, "SELECT 1 FROM friendships WHERE account_id = ? AND friend_id = ?", kTag);
    q.bind(1, userId).bind(2, otherId);
    return q.step() == SQLITE_ROW;
}

// Sends the same draft to each listed account, or to none: one unknown account or failed insert
// ends the call before the commit. The mail ids come back in the order of userIds, an id listed
// twice gets two mails, and an empty list gives an empty result, not a failure.
std::optional<std::vector<int32_t>> SqliteSocialStore::addMail(const std::vector<int32_t>& userIds,
                                                               const MailDraft& draft) {
    if (draft.gold < 0) return std::nullopt;
    SqliteTransaction tx(_db);
    if (!tx.begun()) return std::nullopt;
    std::vector<int32_t> ids;
    SqliteStatement add(_db, "INSERT INTO mails (account_id, type, title, value, gold) VALUES (?, ?, ?, ?, ?)", kTag);
    for (const int32_t userId : userIds) {
        bool ok = false;
        if (!accountExists(userId, ok)) return std::nullopt;
        // A statement that has been stepped must be reset before SQLite accepts new bindings.
        add.reset();
        add.bind(1, userId).bind(2, draft.type).bind(3, draft.title).bind(4, draft.value).bind(5, draft.gold);
        if (add.step() != SQLITE_DONE) return std::nullopt;
        // The mail's id column is the table's rowid, so this is the new mail's id; it has to be
        // read before the next insert replaces it.
        ids.push_back(static_cast<int32_t>(sqlite3_last_insert_rowid(_db)));
    }
    if (!tx.commit()) return std::nullopt;
    return ids;
}

// Gives the new mail's id, 0 when the account has already had its welcome mail, and empty on
// failure.
std::optional<int32_t> SqliteSocialStore::addWelcomeMail(int32_t userId, const MailDraft& draft) {
    // OR IGNORE would also skip a row that breaks the gold check, and the call would then report 0
    // as if the mail had been there before.
    if (draft.gold < 0) return std::nullopt;
    SqliteStatement add(_db,
                        "INSERT OR IGNORE INTO mails (account_id, type, title, value, gold, welcome) "
                        "VALUES (?, ?, ?, ?, ?, 1)",
                        kTag);
    add.bind(1, userId).bind(2, draft.type).bind(3, draft.title).bind(4, draft.value).bind(5, draft.gold);
    if (add.step() != SQLITE_DONE) return std::nullopt;
    // An ignored insert leaves the last rowid at that of an earlier insert, so it may be used only
    // when a row was really added.
    return sqlite3_changes(_db) == 1 ? static_cast<int32_t>(sqlite3_last_insert_rowid(_db)) : 0;
}

std::vector<SocialStore::Mail> SqliteSocialStore::mailsOf(int32_t userId, bool& ok) {
    std::vector<Mail> out;
    SqliteStatement q(_db,
                      "SELECT id, type, title, value, status, gold, gold_taken FROM mails "
                      "WHERE account_id = ? AND status != ? ORDER BY id",
                      kTag);
    // Deleting a mail only sets its status: the row stays in the table and is filtered out here.
    // This also keeps a deleted welcome mail from being sent again.
    q.bind(1, userId).bind(2, kDeleted);
    int step;
    while ((step = q.step()) == SQLITE_ROW) {
        Mail m;
        m.mailId = static_cast<int32_t>(q.integer(0));
        m.type = static_cast<int32_t>(q.integer(1));
        m.title = q.text(2);
        m.value = q.text(3);
        m.status = static_cast<int32_t>(q.integer(4));
        m.gold = static_cast<int32_t>(q.integer(5));
        m.goldTaken = q.integer(6) != 0;
        out.push_back(std::move(m));
    }
    ok = step == SQLITE_DONE;
    if (!ok) out.clear();
    return out;
}

std::optional<std::vector<int32_t>> SqliteSocialStore::allAccounts() {
    std::vector<int32_t> ids;
    SqliteStatement q(_db, "SELECT id FROM accounts ORDER BY id", kTag);
    int step;
    while ((step = q.step()) == SQLITE_ROW) ids.push_back(static_cast<int32_t>(q.integer(0)));
    if (step != SQLITE_DONE) return std::nullopt;
    return ids;
}

// Applies the batch as a whole: one refused or failed change ends it before the commit, and
// goldCredited stays 0 unless the outcome is Changed. The gold is summed over the loop and paid
// once, so two collected mails of 50 and 30 make a single credit of 80.
SocialStore::ChangeMails SqliteSocialStore::changeMails(int32_t userId, const std::vector<MailChange>& changes,
                                                        int32_t& goldCredited) {
    goldCredited = 0;
    SqliteTransaction tx(_db);
    if (!tx.begun()) return ChangeMails::Failed;
    int64_t credit = 0;
    SqliteStatement find(_db,
                         "SELECT type, gold, gold_taken FROM mails WHERE id = ? AND account_id = ? AND status != ?",
                         kTag);
    SqliteStatement set(_db, "UPDATE mails SET status = ?, gold_taken = ? WHERE id = ?", kTag);
    for (const MailChange& change : changes) {
        const int32_t status = change.second;
        // Only these three states can be asked for, so a mail cannot be set back to another status
        // through this call.
        if (status != kRead && status != kTaken && status != kDeleted) return ChangeMails::Refused;
        find.reset();
        find.bind(1, change.first).bind(2, userId).bind(3, kDeleted);
        const int step = find.step();
        // A mail that does not exist, belongs to another account or is already deleted gives no
        // row, and the three cases are refused alike.
        if (step == SQLITE_DONE) return ChangeMails::Refused;
        if (step != SQLITE_ROW) return ChangeMails::Failed;
        // The row is read afresh for each change, so a mail listed twice is judged by the status
        // of its gold as the earlier change left it.
        const MailChangeRule rule = mailChangeRule(status, find.integer(0), find.integer(1), find.integer(2) != 0);
        if (rule == MailChangeRule::Refused) return ChangeMails::Refused;
        const bool collects = rule == MailChangeRule::Collects;
        if (collects) credit += find.integer(1);
        set.reset();
        // The taken mark is never cleared: a mail whose gold was collected keeps it when it is
        // later read or deleted.
        set.bind(1, status).bind(2, collects || find.integer(2) != 0 ? 1 : 0).bind(3, change.first);
        if (set.step() != SQLITE_DONE) return ChangeMails::Failed;
    }
    // The sum is checked before paying, which also makes the narrowing to int32_t below lossless.
    // If the balance has no room for the full sum, the mails keep their gold, as nothing is
    // committed.
    if (credit > kMaxBalance || !creditGold(userId, credit)) return ChangeMails::Failed;
    if (!tx.commit()) return ChangeMails::Failed;
    goldCredited = static_cast<int32_t>(credit);
    return ChangeMails::Changed;
}

// Credits a share reward only if the whole amount fits under the day's cap; it is never cut down
// to fit. With a cap of 100 and 80 earned, 20 more is credited and 21 gives CapReached.
SocialStore::ShareCoins SqliteSocialStore::addShareCoins(int32_t userId, const std::string& day, int32_t coins,
                                                         int32_t dailyCap) {
    if (coins <= 0) return ShareCoins::Failed;
    SqliteTransaction tx(_db);
    if (!tx.begun()) return ShareCoins::Failed;
    bool ok = false;
    if (!accountExists(userId, ok)) return ok ? ShareCoins::NoAccount : ShareCoins::Failed;
    SqliteStatement today(_db, "SELECT coins FROM share_days WHERE account_id = ? AND day = ?", kTag);
    today.bind(1, userId).bind(2, day);
    const int step = today.step();
    if (step != SQLITE_ROW && step != SQLITE_DONE) return ShareCoins::Failed;
    // No row for the day means nothing earned yet. The 64-bit type keeps the sum with coins from
    // overflowing.
    const int64_t earned = step == SQLITE_ROW ? today.integer(0) : 0;
    if (earned + coins > dailyCap) return ShareCoins::CapReached;
    SqliteStatement add(_db,
                        "INSERT INTO share_days (account_id, day, coins) VALUES (?, ?, ?) "
                        "ON CONFLICT (account_id, day) DO UPDATE SET coins = coins + excluded.coins",
                        kTag);
    add.bind(1, userId).bind(2, day).bind(3, coins);
    // The day's total and the balance must move together, so a credit refused at the balance limit
    // also leaves the day's total uncommitted.
    if (add.step() != SQLITE_DONE || !creditGold(userId, coins)) return ShareCoins::Failed;
    return tx.commit() ? ShareCoins::Credited : ShareCoins::Failed;
}

// The sums give one row even without matches, so an account that never shared, or does not exist,
// gets zeros; empty means the query failed.
std::optional<SocialStore::ShareTotals> SqliteSocialStore::shareTotals(int32_t userId, const std::string& day) {
    SqliteStatement q(_db,
                      "SELECT COALESCE(SUM(coins), 0), COALESCE(SUM(CASE WHEN day = ? THEN coins END), 0) "
                      "FROM share_days WHERE account_id = ?",
                      kTag);
    q.bind(1, day).bind(2, userId);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    ShareTotals totals;
    // A total above the int32_t range is shown as the largest value and does not wrap to a
    // negative one.
    totals.total = static_cast<int32_t>(std::min<int64_t>(q.integer(0), kMaxBalance));
    totals.today = static_cast<int32_t>(std::min<int64_t>(q.integer(1), kMaxBalance));
    return totals;
}

std::optional<SocialStore::ShareCard> SqliteSocialStore::shareCard(int32_t userId) {
    SqliteStatement q(_db,
                      "SELECT a.nickname, a.skin, (SELECT MAX(best_mass) FROM day_records WHERE account_id = a.id) "
                      "FROM accounts a WHERE a.id = ?",
                      kTag);
    q.bind(1, userId);
    // An unknown account and a failed query both give an empty result here.
    if (q.step() != SQLITE_ROW) return std::nullopt;
    ShareCard card;
    card.nickname = q.text(0);
    card.skin = static_cast<int32_t>(q.integer(1));
    // The subquery gives NULL for a player without day records, which is shown as a best mass of
    // 0.
    card.bestMass = q.isNull(2) ? 0 : q.integer(2);
    return card;
}
