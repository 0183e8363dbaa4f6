// BEGIN IMMEDIATE takes the write lock at once, so a change reads the values it then changes (a balance,
// a mail's gold, the day's share total) with no other connection or process changing them in between.
// Rolls back unless committed.
#pragma once

struct sqlite3;

class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool begun() const { return _begun; }
    bool commit();

private:
    sqlite3* _db;
    bool _begun = false;
    bool _done = false;
};
