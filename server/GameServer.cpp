/*
 * Assembles the parts of one server process according to its role: rooms, lobby or both, over a
 * shared store and ticket signer, all driven by one io context. start() opens the store first,
 * then the rooms, then the lobby, which in a combined process needs the room server and its port.
 * run() then blocks on the io context until stop(), posted onto that same context, has closed the
 * parts in order. Separate room and lobby processes find each other through Redis, where a room
 * server registers itself and reports its load.
 */
#include "GameServer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Log.h"
#include "ServerClock.h"
#include "cluster/ClusterRoomPlacement.h"
#include "cluster/RoomDirectory.h"
#include "cluster/RedisPlayerRelay.h"
#include "cluster/RoomRegistration.h"
#include "http/HttpFileServer.h"
#include "http/SharePage.h"
#include "lobby/ShopCatalogue.h"
#include "lobby/LobbyServer.h"
#include "lobby/LocalRoomPlacement.h"
#include "net/Listener.h"
#include "room/ResultWriter.h"
#include "room/RoomServer.h"
#include "room/Ticket.h"
#include "store/SocialStore.h"
#include "store/Store.h"
#include "store/StoreLocation.h"

GameServer::GameServer(const ServerOptions& options) : _options(options) {}

GameServer::~GameServer() {
    // Connections hold references to the servers: they go with the io context's pending work first.
    if (_http) _http->stop();
    if (_registration) _registration->stop();
    if (_directory) _directory->stop();
    _lobbyListener.reset();
    _roomListener.reset();
    // A context that has been stopped runs nothing until it is restarted. poll() then runs the
    // handlers that are ready, such as those of the listeners just destroyed, without blocking and
    // while the servers they refer to still exist.
    _io.restart();
    _io.poll();
}

// On failure returns false with the reason in `error`; whatever was already built stays in place
// for the destructor to take down.
bool GameServer::start(std::string& error) {
    // The parents too: a first run may name a data directory inside one that does not exist yet.
    std::error_code made;
    std::filesystem::create_directories(_options.dataDir, made);
    if (made || !std::filesystem::is_directory(_options.dataDir)) {
        error = "cannot create data directory " + _options.dataDir + ": " +
                (made ? made.message() : std::string("not a directory"));
        return false;
    }
    // The data directory supplies the default, which a store named in the options replaces.
    _storeLocation = StoreLocation::inDataDir(_options.dataDir);
    if (!_options.store.empty() && !StoreLocation::parse(_options.store, _storeLocation, error)) return false;
    _store = _storeLocation.openAccounts(error);
    if (!_store) return false;
    Log::info("store: %s", _storeLocation.describe().c_str());
    // In a combined process the lobby and the rooms use the same signer object. Separate processes
    // have to load a common key from a file, or one side could not accept the other's tickets.
    if (_options.role == ServerOptions::Role::All) {
        _tickets = std::make_unique<TicketSigner>();
    } else {
        std::optional<TicketSigner> shared = TicketSigner::fromKeyFile(_options.ticketKeyFile, error);
        if (!shared) return false;
        _tickets = std::make_unique<TicketSigner>(*shared);
    }
    // Rooms come first because a combined process's lobby takes a reference to _rooms and reads
    // the port of _roomListener.
    if (_options.servesRooms() && !startRooms(error)) return false;
    if (_options.servesLobby() && !startLobby(error)) return false;
    // Rooms start running only once every part has opened, so a failed start leaves no match in
    // progress.
    if (_rooms) _rooms->start();
    if (_lobby) watchMailbox();
    return true;
}

namespace {
ConnectionLimits connectionLimits(const ServerOptions& options) {
    ConnectionLimits limits;
    limits.frameTimeLimit = std::chrono::milliseconds(options.frameTimeLimitMs);
    limits.sessionTimeLimit = std::chrono::milliseconds(options.sessionTimeLimitMs);
    // Widened before multiplying: 2097152 KiB is 2^31 bytes, one more than a 32-bit int can hold.
    limits.maxQueuedSendBytes = size_t(options.sendQueueKiB) * 1024;
    return limits;
}
}  // namespace

bool GameServer::startRooms(std::string& error) {
    RoomSettings rooms;
    rooms.capacity = _options.roomCapacity;
    rooms.robotFill = _options.roomFill;
    rooms.gearCount = _options.gearCount;
    rooms.limitMs = int64_t(_options.matchSeconds) * 1000;
    rooms.roomTypes = _options.roomTypes;
    if (_options.role == ServerOptions::Role::Room) {
        // Other processes write to the same store: a write may have to wait, and not on the io thread.
        std::unique_ptr<Store> writerStore = _storeLocation.openAccounts(error);
        if (!writerStore) return false;
        _results = std::make_unique<ResultWriter>(_io, std::move(writerStore));
    }
    // The writer pointer is null in a combined process, where no separate writer is created.
    _rooms = std::make_unique<RoomServer>(_io, *_store, *_tickets, rooms, _results.get());
    _roomListener = std::make_unique<Listener>(_io, *_rooms, connectionLimits(_options));
    if (!_roomListener->open(_options.bind, _options.roomPort, error)) return false;
    // A combined process is done here: its lobby reaches the rooms directly, so it needs neither
    // registration nor load reports.
    if (_options.role != ServerOptions::Role::Room) return true;

    RoomServerRecord self;
    // The advertised host, which may differ from the bind address the listener uses.
    self.host = _options.host;
    // Read from the listener once it is open, not from the options, so that a port chosen by the
    // system is announced correctly.
    self.port = _roomListener->port();
    self.roomTypes = _options.roomTypes;
    _registration = std::make_unique<RoomRegistration>(_options.redisHost, _options.redisPort, self);
    if (!_registration->start(error)) return false;
    _loadTimer = std::make_unique<asio::steady_timer>(_io);
    scheduleLoadReport();
    return true;
}

// Each report arms the timer for the next, so reports never overlap, and the first comes one
// interval after the start. Cancelling the timer delivers an error, which ends the chain.
void GameServer::scheduleLoadReport() {
    _loadTimer->expires_after(kLoadEvery);
    _loadTimer->async_wait([this](const asio::error_code& e) {
        if (e) return;
        _registration->setLoad(static_cast<int>(_rooms->playerCount()), ServerClock::wallMs());
        scheduleLoadReport();
    });
}

bool GameServer::startLobby(std::string& error) {
    // Stays null in a combined process, which has no directory of other servers to reach players
    // through.
    std::unique_ptr<PlayerRelay> relay;
    if (_options.role == ServerOptions::Role::Lobby) {
        _directory = std::make_unique<RoomDirectory>(_options.redisHost, _options.redisPort);
        // Started before its lobby serial is read for the relay below.
        if (!_directory->start(error)) return false;
        _placement = std::make_unique<ClusterRoomPlacement>(*_directory);
        // The players of the other lobbies, through the same Redis.
        auto shared = std::make_unique<RedisPlayerRelay>(_io, _options.redisHost, _options.redisPort,
                                                         _directory->lobbySerial());
        if (!shared->start(error)) return false;
        relay = std::move(shared);
    } else {
        auto local = std::make_unique<LocalRoomPlacement>(*_rooms, _options.host);
        local->setPort(_roomListener->port());
        _placement = std::move(local);
    }
    LobbySettings lobby;
    lobby.dataDir = _options.dataDir;
    lobby.store = _storeLocation;
    lobby.startingGold = _options.startingGold;
    lobby.social.welcomeGold = _options.welcomeGold;
    lobby.social.shareCoinsPerDay = _options.shareCoinsPerDay;
    _lobby = std::make_unique<LobbyServer>(*_store, *_tickets, *_placement, lobby, std::move(relay));
    _lobbyListener = std::make_unique<Listener>(_io, *_lobby, connectionLimits(_options));
    if (!_lobbyListener->open(_options.bind, _options.lobbyPort, error)) return false;
    if (_options.httpPort != ServerOptions::kHttpOff) {
        _http = std::make_unique<HttpFileServer>(_options.dataDir, long(_options.httpRateKiB) * 1024);
        // The page's store is a connection of its own: the HTTP threads never touch the lobby's.
        std::unique_ptr<SocialStore> pageStore = _storeLocation.openSocial(error);
        if (!pageStore) return false;
        // Set before the HTTP server starts, so that no request arrives while the page is missing.
        _http->setSharePage(std::make_shared<SharePage>(
            std::move(pageStore), _options.dataDir + "/" + ShopCatalogue::kDataSubdirectory, SNAKE_SERVER_CATALOGUES));
        if (!_http->start(_options.bind, static_cast<uint16_t>(_options.httpPort), error)) return false;
        // The port is known only after start(). With HTTP off the lobby is given no base URL.
        _lobby->setHttpBaseUrl("http://" + _options.host + ":" + std::to_string(_http->port()) + "/");
    }
    return true;
}

// Checks at once and then again after each interval. A cancelled timer passes an error, and the
// loop ends there.
void GameServer::watchMailbox() {
    _lobby->checkMailbox();
    _mailboxTimer.expires_after(kMailboxInterval);
    _mailboxTimer.async_wait([this](const asio::error_code& e) {
        if (!e) watchMailbox();
    });
}

void GameServer::run() { _io.run(); }

// Does nothing but post, so the shutdown runs on the thread inside run(), in turn with the other
// handlers, and the caller does not wait for it.
void GameServer::stop() {
    asio::post(_io, [this] {
        // Out of the registry first, so that no lobby sends a player here while the rest shuts down.
        if (_registration) _registration->stop();
        if (_http) _http->stop();
        // Both listeners close before the servers stop, so no new connection reaches a server that
        // is shutting down.
        if (_lobbyListener) _lobbyListener->close();
        if (_roomListener) _roomListener->close();
        if (_lobby) _lobby->stop();
        if (_rooms) _rooms->stop();
        if (_loadTimer) _loadTimer->cancel();
        // The results of the matches the stop just ended are written before run() returns.
        if (_results) _results->stop();
        _mailboxTimer.cancel();
        // Let the closes finish, then leave run().
        asio::post(_io, [this] { _io.stop(); });
    });
}

uint16_t GameServer::lobbyPort() const { return _lobbyListener ? _lobbyListener->port() : 0; }
uint16_t GameServer::roomPort() const { return _roomListener ? _roomListener->port() : 0; }
uint16_t GameServer::httpPort() const { return _http ? _http->port() : 0; }

// Builds a JSON object of the open ports, such as {"room_port":7001} for a process with rooms
// alone. The room port adds a comma only after a lobby port; the HTTP port needs no such test,
// because startLobby creates _http after the lobby listener.
std::string GameServer::portsLine() const {
    std::string line;
    if (_lobbyListener) line += "\"lobby_port\":" + std::to_string(lobbyPort());
    if (_roomListener) line += std::string(line.empty() ? "" : ",") + "\"room_port\":" + std::to_string(roomPort());
    if (_http) line += ",\"http_port\":" + std::to_string(httpPort());
    return "{" + line + "}";
}
