#include "GameServer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Log.h"
#include "http/HttpFileServer.h"
#include "http/SharePage.h"
#include "lobby/ShopCatalogue.h"
#include "lobby/LobbyServer.h"
#include "net/Listener.h"
#include "room/RoomServer.h"
#include "room/Ticket.h"
#include "store/SocialStore.h"
#include "store/Store.h"
#include "store/StoreLocation.h"

GameServer::GameServer(const ServerOptions& options) : _options(options) {}

GameServer::~GameServer() {
    // Connections hold references to the servers: they go with the io context's pending work first.
    if (_http) _http->stop();
    _lobbyListener.reset();
    _roomListener.reset();
    _io.restart();
    _io.poll();
}

bool GameServer::start(std::string& error) {
    // The parents too: a first run may name a data directory inside one that does not exist yet.
    std::error_code made;
    std::filesystem::create_directories(_options.dataDir, made);
    if (made || !std::filesystem::is_directory(_options.dataDir)) {
        error = "cannot create data directory " + _options.dataDir + ": " +
                (made ? made.message() : std::string("not a directory"));
        return false;
    }
    StoreLocation location = StoreLocation::inDataDir(_options.dataDir);
    if (!_options.store.empty() && !StoreLocation::parse(_options.store, location, error)) return false;
    _store = location.openAccounts(error);
    if (!_store) return false;
    Log::info("store: %s", location.describe().c_str());
    _tickets = std::make_unique<TicketSigner>();

    RoomSettings rooms;
    rooms.capacity = _options.roomCapacity;
    rooms.robotFill = _options.roomFill;
    rooms.gearCount = _options.gearCount;
    rooms.limitMs = int64_t(_options.matchSeconds) * 1000;
    _rooms = std::make_unique<RoomServer>(_io, *_store, *_tickets, rooms);

    LobbySettings lobby;
    lobby.roomHost = _options.host;
    lobby.dataDir = _options.dataDir;
    lobby.store = location;
    lobby.startingGold = _options.startingGold;
    lobby.social.welcomeGold = _options.welcomeGold;
    lobby.social.shareCoinsPerDay = _options.shareCoinsPerDay;
    _lobby = std::make_unique<LobbyServer>(*_store, *_tickets, *_rooms, lobby);

    ConnectionLimits limits;
    limits.frameTimeLimit = std::chrono::milliseconds(_options.frameTimeLimitMs);
    limits.sessionTimeLimit = std::chrono::milliseconds(_options.sessionTimeLimitMs);
    limits.maxQueuedSendBytes = size_t(_options.sendQueueKiB) * 1024;
    _roomListener = std::make_unique<Listener>(_io, *_rooms, limits);
    if (!_roomListener->open(_options.bind, _options.roomPort, error)) return false;
    _lobbyListener = std::make_unique<Listener>(_io, *_lobby, limits);
    if (!_lobbyListener->open(_options.bind, _options.lobbyPort, error)) return false;
    _lobby->setRoomPort(_roomListener->port());
    if (_options.httpPort != ServerOptions::kHttpOff) {
        _http = std::make_unique<HttpFileServer>(_options.dataDir, long(_options.httpRateKiB) * 1024);
        // The page's store is a connection of its own: the HTTP threads never touch the lobby's.
        std::unique_ptr<SocialStore> pageStore = location.openSocial(error);
        if (!pageStore) return false;
        _http->setSharePage(std::make_shared<SharePage>(
            std::move(pageStore), _options.dataDir + "/" + ShopCatalogue::kDataSubdirectory, SNAKE_SERVER_CATALOGUES));
        if (!_http->start(_options.bind, static_cast<uint16_t>(_options.httpPort), error)) return false;
        _lobby->setHttpBaseUrl("http://" + _options.host + ":" + std::to_string(_http->port()) + "/");
    }
    _rooms->start();
    watchMailbox();
    return true;
}

void GameServer::watchMailbox() {
    _lobby->checkMailbox();
    _mailboxTimer.expires_after(kMailboxInterval);
    _mailboxTimer.async_wait([this](const asio::error_code& e) {
        if (!e) watchMailbox();
    });
}

void GameServer::run() { _io.run(); }

void GameServer::stop() {
    asio::post(_io, [this] {
        if (_http) _http->stop();
        if (_lobbyListener) _lobbyListener->close();
        if (_roomListener) _roomListener->close();
        if (_lobby) _lobby->stop();
        if (_rooms) _rooms->stop();
        _mailboxTimer.cancel();
        // Let the closes finish, then leave run().
        asio::post(_io, [this] { _io.stop(); });
    });
}

uint16_t GameServer::lobbyPort() const { return _lobbyListener ? _lobbyListener->port() : 0; }
uint16_t GameServer::roomPort() const { return _roomListener ? _roomListener->port() : 0; }
uint16_t GameServer::httpPort() const { return _http ? _http->port() : 0; }

std::string GameServer::portsLine() const {
    std::string line = "{\"lobby_port\":" + std::to_string(lobbyPort()) + ",\"room_port\":" + std::to_string(roomPort());
    if (_http) line += ",\"http_port\":" + std::to_string(httpPort());
    return line + "}";
}
