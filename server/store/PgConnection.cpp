/*
 * Opens a libpq connection, runs statements on it, groups them into transactions and brings a
 * schema up to date. exec() and run() first pass through usable(), which replaces a dropped
 * session unless _inTransaction forbids it; Transaction sets and clears that flag, so it must not
 * outlive its connection. A failed statement leaves its message in _lastError, which the migration
 * code appends to its own errors. migrate() builds on all of this: it takes a lock, reads the
 * recorded version and runs one Transaction per step.
 */
#include "store/PgConnection.h"

#include <libpq-fe.h>

#include <cctype>

#include "Log.h"

namespace {

// Every migration of every part of the schema runs under this advisory lock (a number of our own,
// "snake" in ASCII), so that lobby processes starting together apply each step once.
constexpr int64_t kMigrationLock = 0x736e616b65;
// A server that does not answer at all fails the start within this, unless the URI sets its own.
constexpr const char* kConnectTimeoutSeconds = "10";
// scrub() steps over this mark by its length of 3, so the two have to change together.
constexpr const char* kRedacted = "***";

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded only when two hex digits follow, so stoi() gets nothing it would
        // throw on: "a%40b" gives "a@b", while "50%" and "%zz" are copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Where the passwords of a URI are: [begin, end) ranges of the password in the user part and of every
// "password" query parameter's value. Parsed as libpq does: the user part ends at the first '@' before
// the first '/'.
std::vector<std::pair<size_t, size_t>> passwordRanges(const std::string& uri) {
    std::vector<std::pair<size_t, size_t>> ranges;
    const size_t scheme = uri.find("://");
    if (scheme == std::string::npos) return ranges;
    const size_t start = scheme + 3;
    size_t at = start;
    while (at < uri.size() && uri[at] != '@' && uri[at] != '/') ++at;
    if (at < uri.size() && uri[at] == '@') {
        // A colon behind the '@' starts the port, as in "u@h:5432", and marks no password.
        const size_t colon = uri.find(':', start);
        if (colon != std::string::npos && colon < at) ranges.emplace_back(colon + 1, at);
    }
    const size_t query = uri.find('?', start);
    if (query == std::string::npos) return ranges;
    size_t pos = query + 1;
    while (pos <= uri.size()) {
        size_t end = uri.find('&', pos);
        if (end == std::string::npos) end = uri.size();
        const std::string key = "password=";
        if (uri.compare(pos, key.size(), key) == 0) ranges.emplace_back(pos + key.size(), end);
        pos = end + 1;
    }
    return ranges;
}

// label is the address of the connection's _label, as connect() registers it.
void noticeToLog(void* label, const char* message) {
    std::string text = message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    Log::debug("%s: %s", static_cast<const std::string*>(label)->c_str(), text.c_str());
}

}  // namespace

std::string PgConnection::redacted(const std::string& conninfo) {
    std::string out = conninfo;
    const auto ranges = passwordRanges(conninfo);
    // Replaced from back to front: the mark may differ in length from the password, which shifts
    // the text behind it but leaves the earlier offsets valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) out.replace(it->first, it->second - it->first, kRedacted);
    return out;
}

std::string PgConnection::scrub(const std::string& conninfo, const std::string& text) {
    std::string out = text;
    for (const auto& range : passwordRanges(conninfo)) {
        const std::string raw = conninfo.substr(range.first, range.second - range.first);
        for (const std::string& secret : {raw, percentDecoded(raw)}) {
            // An empty secret matches at every position, and the loop below would insert marks
            // without end.
            if (secret.empty()) continue;
            // The search goes on behind the mark just written, so a password made of asterisks is
            // not found again in its own replacement.
            for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
                out.replace(at, secret.size(), kRedacted);
        }
    }
    return out;
}

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& conninfo, const std::string& label,
                                                    std::string& error) {
    // The URI is expanded in place of dbname: what it sets overrides the keys before it.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "snake-server", conninfo.c_str(), nullptr};
    pg_conn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // A failed attempt still yields an object holding the message, so the text is copied
        // before PQfinish() frees it; a null pointer means libpq could not allocate one.
        std::string reason = conn ? PQerrorMessage(conn) : "out of memory";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        error = "cannot connect to " + redacted(conninfo) + ": " + scrub(conninfo, reason);
        PQfinish(conn);
        return nullptr;
    }
    std::unique_ptr<PgConnection> connection(new PgConnection(conn, conninfo, label));
    // libpq keeps this address as long as the connection lives. It stays valid because the object
    // is on the heap and can be neither copied nor moved.
    PQsetNoticeProcessor(conn, noticeToLog, &connection->_label);
    return connection;
}

PgConnection::~PgConnection() { PQfinish(_conn); }

// PQstatus() knows only what libpq has already noticed: the statement that meets the broken
// connection fails, and the next one reconnects here. PQreset() keeps the same pg_conn and its
// parameters but starts a new session.
bool PgConnection::usable() {
    if (PQstatus(_conn) == CONNECTION_OK) return true;
    // Inside a transaction a new connection would run the rest of it outside one: the transaction fails.
    if (_inTransaction) return false;
    PQreset(_conn);
    if (PQstatus(_conn) != CONNECTION_OK) return false;
    Log::warn("%s: the connection to the database was lost and is made again", _label.c_str());
    return true;
}

// A lost connection or a refused parameter gives an empty PgResult, whose ok() is false and whose
// rows() and affected() are 0, so callers handle it like a statement the server rejected. The
// values array borrows the strings inside params, which have to live until PQexecParams() returns.
PgResult PgConnection::exec(const std::string& sql, const std::vector<Param>& params) {
    if (!usable()) {
        _lastError = "no connection to the database: " + scrub(_conninfo, PQerrorMessage(_conn));
        while (!_lastError.empty() && _lastError.back() == '\n') _lastError.pop_back();
        Log::error("%s: %s", _label.c_str(), _lastError.c_str());
        return PgResult();
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& p : params) {
        // A text parameter travels NUL-terminated: a NUL inside would cut it short without a word.
        if (!p.binary() && p.value().find('\0') != std::string::npos) {
            _lastError = "a text value holds a NUL byte";
            Log::error("%s: %s", _label.c_str(), _lastError.c_str());
            return PgResult();
        }
        values.push_back(p.value().c_str());
        lengths.push_back(static_cast<int>(p.value().size()));
        formats.push_back(p.binary() ? 1 : 0);
    }
    // No parameter types are given, so the server infers them from the statement and an integer
    // can travel as decimal text. libpq looks at the lengths only for binary values.
    PgResult result(PQexecParams(_conn, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                 lengths.data(), formats.data(), 0));
    if (!result.ok()) {
        _lastError = scrub(_conninfo, result.error());
        Log::error("%s: %s", _label.c_str(), _lastError.c_str());
    }
    return result;
}

bool PgConnection::run(const char* sql) {
    if (!usable()) {
        _lastError = "no connection to the database";
        Log::error("%s: %s", _label.c_str(), _lastError.c_str());
        return false;
    }
    // PQexec() accepts several statements in one string, which PQexecParams() does not; a schema
    // step may therefore be a script.
    PgResult result(PQexec(_conn, sql));
    if (!result.ok()) {
        _lastError = scrub(_conninfo, result.error());
        Log::error("%s: %s", _label.c_str(), _lastError.c_str());
        return false;
    }
    return true;
}

PgConnection::Transaction::Transaction(PgConnection& connection) : _connection(connection) {
    // BEGIN is sent before the flag is set, so usable() may still reconnect for it.
    _begun = _connection.exec("BEGIN").ok();
    _connection._inTransaction = _begun;
}

PgConnection::Transaction::~Transaction() {
    // When the connection is gone the server ends the transaction by itself, so there is nothing
    // to send. Clearing the flag afterwards lets the next statement reconnect.
    if (_begun && !_done && PQstatus(_connection._conn) == CONNECTION_OK) _connection.exec("ROLLBACK");
    if (_begun) _connection._inTransaction = false;
}

bool PgConnection::Transaction::commit() {
    // A transaction that failed inside answers COMMIT with ROLLBACK, which is not a commit.
    const PgResult result = _connection.exec("COMMIT");
    // Set whatever the answer was, so that the destructor sends no ROLLBACK after a COMMIT.
    _done = true;
    _connection._inTransaction = false;
    return result.ok() && result.commandTag() == "COMMIT";
}

int PgConnection::schemaVersion(const char* versionTable) {
    // to_regclass() answers NULL for a missing table instead of failing, which keeps "no schema
    // yet" (0) apart from "cannot read" (-1).
    const PgResult exists = exec("SELECT to_regclass($1) IS NOT NULL", {std::string(versionTable)});
    if (!exists.ok() || exists.rows() != 1) return -1;
    if (exists.text(0, 0) != "t") return 0;
    // A table name cannot be a statement parameter, so versionTable has to be a name fixed in the
    // code.
    const PgResult version = exec(std::string("SELECT max(version) FROM ") + versionTable);
    if (!version.ok() || version.rows() != 1) return -1;
    return version.isNull(0, 0) ? 0 : static_cast<int>(version.integer(0, 0));
}

bool PgConnection::migrate(const char* versionTable, const char* const* steps, int count, std::string& error) {
    if (!exec("SELECT pg_advisory_lock($1)", {kMigrationLock}).ok()) {
        error = _label + ": cannot take the migration lock: " + _lastError;
        return false;
    }
    // The version is read with the lock held, so a process that had to wait sees the steps the
    // other one applied and skips them. The lock belongs to the session, not to a transaction: it
    // spans the commits of the single steps and is released explicitly, after a failure too.
    const bool migrated = migrateLocked(versionTable, steps, count, error);
    exec("SELECT pg_advisory_unlock($1)", {kMigrationLock});
    return migrated;
}

bool PgConnection::migrateLocked(const char* versionTable, const char* const* steps, int count, std::string& error) {
    const int version = schemaVersion(versionTable);
    if (version < 0) {
        error = _label + ": cannot read the schema version: " + _lastError;
        return false;
    }
    if (version > count) {
        error = _label + " has schema " + std::to_string(version) + ", newer than this server's " +
                std::to_string(count);
        return false;
    }
    const std::string table = versionTable;
    // With version 1 and count 3, steps[1] and steps[2] run and record versions 2 and 3.
    for (int v = version; v < count; ++v) {
        Transaction tx(*this);
        // A step and its version row commit together, so a failure leaves both at the previous
        // version and the next start resumes there. The chain stops at the first failure, and
        // leaving the scope rolls back. Only the first step creates the version table, since a
        // version above 0 was read from it; DELETE before INSERT keeps it at one row.
        const bool applied = tx.begun() &&
                             (v > 0 || run(("CREATE TABLE IF NOT EXISTS " + table + " (version INTEGER NOT NULL)").c_str())) &&
                             run(steps[v]) && exec("DELETE FROM " + table).ok() &&
                             exec("INSERT INTO " + table + " (version) VALUES ($1)", {int64_t(v + 1)}).ok() &&
                             tx.commit();
        if (!applied) {
            error = _label + " migration to schema " + std::to_string(v + 1) + " failed: " + _lastError;
            return false;
        }
        Log::info("%s: schema now at version %d", _label.c_str(), v + 1);
    }
    return true;
}
