// The default store: one SQLite file in the data directory, in WAL mode, with a schema version that
// open() brings up to date through the migrations in order. A crash (even SIGKILL) loses at most the
// transaction in flight, never a committed account or balance.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "store/Store.h"

struct sqlite3;

class SqliteStore : public Store {
public:
    // The file the store keeps in the data directory.
    static constexpr const char* kFileName = "snake-server.db";

    // Opens (creating when absent) and migrates; null with the reason in error when that fails, for
    // example when the file is not a database or was written by a newer schema.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    // The schema version the file is at after open().
    int schemaVersion() const;

    std::optional<Account> createGuest(const CredentialHash& credential, int32_t startingGold) override;
    std::optional<Account> loadAccount(int32_t userId) override;
    bool loadCredential(int32_t userId, std::optional<CredentialHash>& out) override;
    bool recordMatch(const MatchResult& result) override;
    std::optional<DayBest> dayBest(int32_t roomType, const std::string& day) override;
    bool checkIntegrity(std::string& report) override;

private:
    // How often the log is copied into the database file, off the server's thread.
    static constexpr std::chrono::seconds kCheckpointInterval{5};

    explicit SqliteStore(sqlite3* db) : _db(db) {}
    bool migrate(std::string& error);
    bool exec(const char* sql);
    void checkpointLoop();

    sqlite3* _db;
    std::string _path;
    std::thread _checkpointer;
    std::mutex _checkpointLock;
    std::condition_variable _checkpointWake;
    bool _stopping = false;
};
