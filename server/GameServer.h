// The whole snake-server in one object: the account store, the lobby and the room server on their ports
// (or one of them, in the lobby or room role), all run by one io thread. main() runs one; the tests run
// one in-process on a thread of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <asio.hpp>

#include "ServerOptions.h"
#include "store/StoreLocation.h"

class HttpFileServer;
class Listener;
class LobbyServer;
class RoomDirectory;
class RoomPlacement;
class RoomRegistration;
class ResultWriter;
class RoomServer;
class Store;
class TicketSigner;

class GameServer {
public:
    explicit GameServer(const ServerOptions& options);
    ~GameServer();

    // Opens the store and both ports; false with the reason in error.
    bool start(std::string& error);
    // Runs until stop(); on the calling thread.
    void run();
    // Thread-safe: the io thread closes every connection and returns from run().
    void stop();

    uint16_t lobbyPort() const;  // 0 in the room role
    uint16_t roomPort() const;   // 0 in the lobby role
    uint16_t httpPort() const;   // 0 when the HTTP side is off
    // {"lobby_port":N,"room_port":M} (and "http_port" when it is on; only the ports this role opens): the
    // line the program prints once it listens.
    std::string portsLine() const;

    asio::io_context& io() { return _io; }
    // How often the lobby looks into the data directory's mailbox folder.
    static constexpr std::chrono::seconds kMailboxInterval{2};

    // For tests, on the io thread only.
    RoomServer& roomServer() { return *_rooms; }
    Store& store() { return *_store; }
    LobbyServer& lobby() { return *_lobby; }
    const TicketSigner& tickets() const { return *_tickets; }

private:
    bool startRooms(std::string& error);
    bool startLobby(std::string& error);
    // Room role: the registry learns this server's load every kLoadEvery.
    void scheduleLoadReport();
    static constexpr std::chrono::milliseconds kLoadEvery{500};

    ServerOptions _options;
    asio::io_context _io;
    // Where the accounts are (--store): the lobby's and the result writer's own connections open there too.
    StoreLocation _storeLocation;
    std::unique_ptr<Store> _store;
    std::unique_ptr<TicketSigner> _tickets;
    std::unique_ptr<ResultWriter> _results;
    std::unique_ptr<RoomServer> _rooms;
    std::unique_ptr<RoomRegistration> _registration;
    std::unique_ptr<asio::steady_timer> _loadTimer;
    std::unique_ptr<RoomDirectory> _directory;
    std::unique_ptr<RoomPlacement> _placement;
    std::unique_ptr<LobbyServer> _lobby;
    std::unique_ptr<Listener> _lobbyListener;
    std::unique_ptr<Listener> _roomListener;
    std::unique_ptr<HttpFileServer> _http;
    asio::steady_timer _mailboxTimer{_io};

    void watchMailbox();
};
