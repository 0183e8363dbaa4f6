/*
 * Runs one SQL statement through the sqlite3 calls. A failed prepare leaves _stmt null; the binds
 * and reset() then do nothing and step() answers SQLITE_ERROR, so a caller can chain binds and
 * test only the step. Columns are read after SQLITE_ROW.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include "Log.h"

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql, const char* tag) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &_stmt, nullptr) != SQLITE_OK) {
        Log::error("%s: cannot prepare statement: %s", tag, sqlite3_errmsg(db));
        _stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_stmt); }

SqliteStatement& SqliteStatement::bind(int i, int64_t v) {
    if (_stmt) sqlite3_bind_int64(_stmt, i, v);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so v may go away before step().
    if (_stmt) sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }

void SqliteStatement::reset() {
    if (!_stmt) return;
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

int64_t SqliteStatement::integer(int col) const { return sqlite3_column_int64(_stmt, col); }

std::string SqliteStatement::text(int col) const {
    const unsigned char* p = sqlite3_column_text(_stmt, col);
    // An SQL NULL reads as an empty string here; isNull() tells the two apart.
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(_stmt, col))) : "";
}

bool SqliteStatement::isNull(int col) const { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }
