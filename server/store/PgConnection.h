// One libpq connection of the PostgreSQL store, used from one thread. Every statement goes through
// exec() with its values as parameters (never spliced into the SQL). A connection the server dropped is
// made again before the next statement outside a transaction, so a restarted database costs the
// requests in flight, not the process. The connection string is never logged: only its redacted form,
// and libpq's messages are cleaned of the password before they are passed on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/PgResult.h"

struct pg_conn;

class PgConnection {
public:
    // A statement parameter: an integer, a text (sent as text) or bytes (sent as binary, for bytea).
    class Param {
    public:
        Param(int64_t value) : _value(std::to_string(value)) {}
        Param(const std::string& text) : _value(text) {}
        static Param bytes(const std::string& value) {
            Param p(value);
            p._binary = true;
            return p;
        }
        const std::string& value() const { return _value; }
        bool binary() const { return _binary; }

    private:
        std::string _value;
        bool _binary = false;
    };

    // BEGIN on construction; ROLLBACK when left without commit().
    class Transaction {
    public:
        explicit Transaction(PgConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool begun() const { return _begun; }
        bool commit();

    private:
        PgConnection& _connection;
        bool _begun = false;
        bool _done = false;
    };

    // Connects with conninfo (a postgresql:// URI); label starts this connection's log lines ("store").
    // Null with the reason in error (which never holds the password).
    static std::unique_ptr<PgConnection> connect(const std::string& conninfo, const std::string& label,
                                                 std::string& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult exec(const std::string& sql, const std::vector<Param>& params = {});
    // A fixed statement or script without parameters (schema steps); false (logged) when it fails.
    bool run(const char* sql);
    // The last failure's message, cleaned of the password.
    const std::string& lastError() const { return _lastError; }

    // The schema version recorded in versionTable: 0 when there is none yet, -1 when it cannot be read.
    int schemaVersion(const char* versionTable);
    // Applies steps[version .. count) in order, one transaction each, under a lock that every server
    // process on this database takes for its migrations, so that two starting at once never both apply
    // a step. A schema newer than count is refused before anything is written.
    bool migrate(const char* versionTable, const char* const* steps, int count, std::string& error);

    // The URI with its password replaced by "***", for logs and messages.
    static std::string redacted(const std::string& conninfo);
    // text with every occurrence of conninfo's password (as written and percent-decoded) replaced.
    static std::string scrub(const std::string& conninfo, const std::string& text);

private:
    PgConnection(pg_conn* conn, std::string conninfo, std::string label)
        : _conn(conn), _conninfo(std::move(conninfo)), _label(std::move(label)) {}
    bool usable();
    bool migrateLocked(const char* versionTable, const char* const* steps, int count, std::string& error);

    pg_conn* _conn;
    std::string _conninfo;
    std::string _label;
    std::string _lastError;
    bool _inTransaction = false;
};
