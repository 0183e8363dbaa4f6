/*
 * Ties a SQLite transaction to a scope: the destructor rolls back one that was begun unless COMMIT
 * succeeded, so a failed commit() is undone too.
 */
#include "store/SqliteTransaction.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(sqlite3* db) : _db(db) {
    _begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteTransaction::~SqliteTransaction() {
    if (_begun && !_done) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteTransaction::commit() { return _done = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }
