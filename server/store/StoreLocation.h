// Where the server keeps its accounts: an SQLite file (the default: snake-server.db in the data
// directory) or a PostgreSQL database that several server processes share. Opens each part of the store
// (accounts, lobby services, social side) on the chosen backend.
#pragma once

#include <memory>
#include <string>

class LobbyStore;
class SocialStore;
class Store;

class StoreLocation {
public:
    enum class Kind { SqliteFile, Postgres };

    // "sqlite:PATH", or a "postgresql://..." / "postgres://..." URI; false with the reason in error.
    static bool parse(const std::string& text, StoreLocation& out, std::string& error);
    static StoreLocation sqliteFile(const std::string& path);
    // The default: the SQLite file in the data directory.
    static StoreLocation inDataDir(const std::string& dataDir);

    Kind kind() const { return _kind; }
    // The file's path or the connection URI.
    const std::string& target() const { return _target; }
    // For logs and messages: the URI without its password.
    std::string describe() const;

    std::unique_ptr<Store> openAccounts(std::string& error) const;
    // Opened after the accounts, on the tables they made.
    std::unique_ptr<LobbyStore> openLobby(std::string& error) const;
    std::unique_ptr<SocialStore> openSocial(std::string& error) const;

private:
    Kind _kind = Kind::SqliteFile;
    std::string _target;
};
