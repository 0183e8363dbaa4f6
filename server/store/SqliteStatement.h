// A prepared statement of the lobby-side SQLite stores that finalises itself; binds go by position, so
// outside input only ever reaches a statement as a value, never as SQL.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    // A statement that failed to prepare logs the reason under tag and steps to an error.
    SqliteStatement(sqlite3* db, const std::string& sql, const char* tag = "store");
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int i, int64_t v);
    SqliteStatement& bind(int i, const std::string& v);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Makes the statement ready to step again with new bindings.
    void reset();
    int64_t integer(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;

private:
    sqlite3_stmt* _stmt = nullptr;
};
