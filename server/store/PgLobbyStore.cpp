/*
 * Serves purchases, profile changes and leaderboards with SQL on one PgConnection. open() hands
 * out a store only after connecting and migrating, so the other methods rely on _db being set.
 * buyArticle() runs in a Transaction because its checks and writes belong together; the other
 * methods send their statements without one. A failed statement shows as zero rows or zero
 * affected rows, which the account updates report as false and rankBoard() as an empty list.
 */
#include "store/PgLobbyStore.h"

#include "store/PgConnection.h"

namespace {

constexpr const char* kVersionTable = "lobby_schema";

// Each entry brings the lobby's part of the schema from its index to index + 1; released entries are
// never edited, only appended to.
const char* const kMigrations[] = {
    // 1: the leaderboards read every day's best of a room type.
    "CREATE INDEX IF NOT EXISTS day_records_by_room ON day_records (room_type, account_id);",
};
// Counted from the array, so appending a step raises the version by itself.
constexpr int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);

// A column cannot be a statement parameter, so this text is spliced into the SQL; it is one of two
// literals. A query using it must give day_records the alias d.
const char* bestColumn(LobbyStore::Measure measure) {
    return measure == LobbyStore::Measure::BestMass ? "max(d.best_mass)" : "max(d.best_kills)";
}

}  // namespace

PgLobbyStore::PgLobbyStore(std::unique_ptr<PgConnection> db) : _db(std::move(db)) {}

// Defined here because destroying the unique_ptr needs the complete PgConnection, which the header
// only declares.
PgLobbyStore::~PgLobbyStore() = default;

std::unique_ptr<PgLobbyStore> PgLobbyStore::open(const std::string& conninfo, std::string& error) {
    std::unique_ptr<PgConnection> db = PgConnection::connect(conninfo, "lobby store", error);
    if (!db || !db->migrate(kVersionTable, kMigrations, kSchemaVersion, error)) return nullptr;
    return std::unique_ptr<PgLobbyStore>(new PgLobbyStore(std::move(db)));
}

int PgLobbyStore::schemaVersion() { return _db->schemaVersion(kVersionTable); }

LobbyStore::Purchase PgLobbyStore::buyArticle(int32_t userId, int32_t articleId, int32_t price,
                                              int64_t expiresAtMs, int64_t nowMs) {
    // A negative price would add gold in the UPDATE below.
    if (price < 0) return Purchase::Failed;
    PgConnection::Transaction tx(*_db);
    if (!tx.begun()) return Purchase::Failed;
    // The row lock holds every other purchase of this account until this transaction ends; under READ
    // COMMITTED the waiting one then reads the balance and articles as they were left.
    const PgResult gold = _db->exec("SELECT gold FROM accounts WHERE id = $1 FOR NO KEY UPDATE", {int64_t(userId)});
    if (!gold.ok()) return Purchase::Failed;
    if (gold.rows() == 0) return Purchase::NoAccount;
    // An expires_at of 0 never runs out; any other article is owned until just before that moment,
    // so at nowMs == expires_at it can be bought again. This comes before the balance check, so an
    // owner short of gold gets AlreadyOwned.
    const PgResult owned = _db->exec(
        "SELECT 1 FROM articles WHERE account_id = $1 AND article_id = $2 AND (expires_at = 0 OR expires_at > $3)",
        {int64_t(userId), int64_t(articleId), nowMs});
    if (!owned.ok()) return Purchase::Failed;
    if (owned.rows() > 0) return Purchase::AlreadyOwned;
    // Two purchases at 300 arriving together on 500 gold: the first leaves 200, the second waits
    // for the row lock, reads 200 and ends here. Each early return rolls back through tx, which
    // also frees the lock.
    if (gold.integer(0, 0) < price) return Purchase::NotEnoughGold;

    const PgResult pay = _db->exec("UPDATE accounts SET gold = gold - $1 WHERE id = $2 AND gold >= $1",
                                   {int64_t(price), int64_t(userId)});
    if (pay.affected() != 1) return Purchase::Failed;
    // A rental that ran out is renewed in place.
    const PgResult record = _db->exec(
        "INSERT INTO articles (account_id, article_id, expires_at) VALUES ($1, $2, $3) "
        "ON CONFLICT (account_id, article_id) DO UPDATE SET expires_at = excluded.expires_at",
        {int64_t(userId), int64_t(articleId), expiresAtMs});
    if (!record.ok()) return Purchase::Failed;
    return tx.commit() ? Purchase::Bought : Purchase::Failed;
}

// None means the query failed, so the caller can tell "not owned" from "not known".
std::optional<bool> PgLobbyStore::ownsArticle(int32_t userId, int32_t articleId, int64_t nowMs) {
    const PgResult owned = _db->exec(
        "SELECT 1 FROM articles WHERE account_id = $1 AND article_id = $2 AND (expires_at = 0 OR expires_at > $3)",
        {int64_t(userId), int64_t(articleId), nowMs});
    if (!owned.ok()) return std::nullopt;
    return owned.rows() > 0;
}

// sql has to take the value as $1 and the account id as $2. PostgreSQL counts matched rows even
// when the value stays the same, so choosing the skin already worn returns true.
bool PgLobbyStore::updateAccount(const char* sql, int32_t userId, int64_t value) {
    return _db->exec(sql, {value, int64_t(userId)}).affected() == 1;
}

bool PgLobbyStore::wearSkin(int32_t userId, int32_t skin) {
    return updateAccount("UPDATE accounts SET skin = $1 WHERE id = $2", userId, skin);
}

bool PgLobbyStore::wearEffect(int32_t userId, int32_t effect) {
    return updateAccount("UPDATE accounts SET effect = $1 WHERE id = $2", userId, effect);
}

// A nickname with a NUL byte is refused by exec(), which ends as false here.
bool PgLobbyStore::setProfile(int32_t userId, const std::string& nickname, bool sex) {
    return _db->exec("UPDATE accounts SET nickname = $1, sex = $2 WHERE id = $3",
                     {nickname, int64_t(sex ? 1 : 0), int64_t(userId)})
               .affected() == 1;
}

// Gives one line per account with its best over all days: 300 on one day and 500 on another count
// as 500. Equal values put the lower id first, a rule standing() has to share. PostgreSQL rejects
// a negative LIMIT, so it is sent as 0.
std::vector<LobbyStore::RankLine> PgLobbyStore::rankBoard(int32_t roomType, Measure measure, int limit) {
    std::vector<RankLine> lines;
    const PgResult q = _db->exec(std::string("SELECT a.id, a.nickname, ") + bestColumn(measure) +
                                     " AS best, a.skin FROM day_records d JOIN accounts a ON a.id = d.account_id "
                                     "WHERE d.room_type = $1 GROUP BY a.id ORDER BY best DESC, a.id LIMIT $2",
                                 {int64_t(roomType), int64_t(limit < 0 ? 0 : limit)});
    for (int row = 0; row < q.rows(); ++row) {
        lines.push_back({static_cast<int32_t>(q.integer(row, 0)), q.text(row, 1), q.integer(row, 2),
                         static_cast<int32_t>(q.integer(row, 3))});
    }
    return lines;
}

bool PgLobbyStore::standing(int32_t userId, int32_t roomType, Measure measure, int64_t& value, int32_t& place) {
    value = 0;
    place = 0;
    const std::string best = bestColumn(measure);
    const PgResult own = _db->exec("SELECT " + best + " FROM day_records d WHERE d.room_type = $1 AND d.account_id = $2",
                                   {int64_t(roomType), int64_t(userId)});
    // An aggregate without GROUP BY returns one row even over no records, so any other count means
    // the query failed.
    if (own.rows() != 1) return false;
    if (own.isNull(0, 0)) return true;  // no match in this room type: not ranked
    value = own.integer(0, 0);
    // Players ahead: a better value, or the same value on an older account (as the board orders them).
    const PgResult ahead = _db->exec("SELECT count(*) FROM (SELECT d.account_id AS id, " + best +
                                         " AS b FROM day_records d WHERE d.room_type = $1 GROUP BY d.account_id) t "
                                         "WHERE b > $2 OR (b = $2 AND id < $3)",
                                     {int64_t(roomType), value, int64_t(userId)});
    if (ahead.rows() != 1) return false;
    // For account 7 with 500, against 800 (id 9), 500 (id 3) and 500 (id 8), two are ahead and the
    // place is 3.
    place = static_cast<int32_t>(ahead.integer(0, 0)) + 1;
    return true;
}
