// The schema steps of a store that shares the accounts' SQLite file: its own tables and indexes, their
// version counted in a one-row table of its own (the accounts keep theirs in user_version). A file whose
// steps are newer than this server's is refused; missing steps run in order, each in its transaction.
#pragma once

#include <string>

struct sqlite3;

class SqliteSchema {
public:
    // Opens the file the accounts store has made and migrated, read-write; null with the reason in error.
    static sqlite3* openShared(const std::string& path, const char* what, std::string& error);
    // Brings the steps recorded in versionTable up to count; false with the reason in error.
    static bool migrate(sqlite3* db, const char* versionTable, const char* const* steps, int count, std::string& error);
    static int version(sqlite3* db, const char* versionTable);
    // Runs SQL without results; logs and returns false on failure.
    static bool exec(sqlite3* db, const char* sql, const char* tag);
};
