/*
 * Turns the --store text into a backend and a target, then opens the three store parts on that
 * backend. parse() only checks the text and connects to nothing; the open calls pass _target on
 * and hand back what the chosen backend returns. Errors and describe() put a PostgreSQL URI
 * through PgConnection first, because it can hold a password.
 */
#include "store/StoreLocation.h"

#include <libpq-fe.h>

#include "store/PgConnection.h"
#include "store/PgLobbyStore.h"
#include "store/PgSocialStore.h"
#include "store/PgStore.h"
#include "store/SqliteLobbyStore.h"
#include "store/SqliteSocialStore.h"
#include "store/SqliteStore.h"

namespace {
constexpr const char* kSqlitePrefix = "sqlite:";
const char* const kPostgresSchemes[] = {"postgresql://", "postgres://"};

// A text shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
}  // namespace

bool StoreLocation::parse(const std::string& text, StoreLocation& out, std::string& error) {
    if (startsWith(text, kSqlitePrefix)) {
        const std::string path = text.substr(std::string(kSqlitePrefix).size());
        if (path.empty()) {
            error = "--store sqlite: needs a file path (sqlite:PATH)";
            return false;
        }
        out = sqliteFile(path);
        return true;
    }
    for (const char* scheme : kPostgresSchemes) {
        if (!startsWith(text, scheme)) continue;
        char* message = nullptr;
        // Used for its syntax check alone: the parsed options are freed unread and the whole URI
        // is kept as the target.
        PQconninfoOption* options = PQconninfoParse(text.c_str(), &message);
        if (!options) {
            // Copied before libpq's buffer is freed.
            std::string reason = message ? message : "out of memory";
            PQfreemem(message);
            while (!reason.empty() && reason.back() == '\n') reason.pop_back();
            // libpq's message can quote parts of the URI, so it is scrubbed before it is shown.
            error = "--store: not a valid PostgreSQL URI (" + PgConnection::scrub(text, reason) + ")";
            return false;
        }
        PQconninfoFree(options);
        out._kind = Kind::Postgres;
        out._target = text;
        return true;
    }
    error = "--store takes sqlite:PATH or a postgresql:// URI";
    return false;
}

StoreLocation StoreLocation::sqliteFile(const std::string& path) {
    StoreLocation location;
    location._kind = Kind::SqliteFile;
    location._target = path;
    return location;
}

StoreLocation StoreLocation::inDataDir(const std::string& dataDir) {
    return sqliteFile(dataDir + "/" + SqliteStore::kFileName);
}

std::string StoreLocation::describe() const {
    // A file path is shown as it is.
    return _kind == Kind::SqliteFile ? _target : PgConnection::redacted(_target);
}

std::unique_ptr<Store> StoreLocation::openAccounts(std::string& error) const {
    if (_kind == Kind::Postgres) return PgStore::open(_target, error);
    return SqliteStore::open(_target, error);
}

std::unique_ptr<LobbyStore> StoreLocation::openLobby(std::string& error) const {
    if (_kind == Kind::Postgres) return PgLobbyStore::open(_target, error);
    return SqliteLobbyStore::open(_target, error);
}

std::unique_ptr<SocialStore> StoreLocation::openSocial(std::string& error) const {
    if (_kind == Kind::Postgres) return PgSocialStore::open(_target, error);
    return SqliteSocialStore::open(_target, error);
}
