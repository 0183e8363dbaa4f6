// The room server: rooms of every type on one port, entered with the lobby's tickets, all ticked by one
// timer. The lobby (in the same process) asks it for rooms; clients talk to it on their match connection.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <asio.hpp>

#include "msg_snakesgame.pb.h"
#include "net/Connection.h"
#include "room/Room.h"
#include "room/Ticket.h"

class ResultWriter;
class Store;

class RoomServer : public ConnectionHandler {
public:
    // results: where the rooms' match results go (null: written to store on the io thread).
    RoomServer(asio::io_context& io, Store& store, const TicketSigner& tickets, const RoomSettings& settings,
               ResultWriter* results = nullptr);
    ~RoomServer() override;

    void start();
    void stop();

    // A room of type 0 or 1 for one more player, created when none has room; reserved for the ticket's life.
    int32_t assignRoom(int roomType, int64_t nowMs);
    // An id for a sport waiting room that will become its match room.
    int32_t reserveRoomId() { return _nextRoomId++; }
    // Opens the sport match under an id handed out by reserveRoomId, with its seats' robots and places
    // held for its players, who then enter with their tickets.
    void openSportRoom(int32_t roomId, const std::vector<Snake::Robot>& robots, int players, int64_t nowMs);

    // How late the tick timer woke, against its fixed rhythm, since the last take: a server that cannot
    // keep up shows here before anywhere else.
    struct TickLateness {
        uint64_t wakes = 0;
        int64_t maxLateUs = 0;
    };
    TickLateness takeTickLateness();

    // The wall clock against which rentals end for the rooms created from now on (tests move it).
    void setWallClock(std::function<int64_t()> clock) { _settings.wallClock = std::move(clock); }

    Room* findRoom(int32_t roomId);
    size_t roomCount() const { return _rooms.size(); }
    // Players in rooms: the load the registry is told.
    size_t playerCount() const { return _sessions.size(); }

    void onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                   const google::protobuf::Message& msg) override;
    void onClosed(const std::shared_ptr<Connection>& conn) override;

private:
    struct Session {
        std::shared_ptr<Connection> conn;
        int32_t roomId = 0;
    };

    Room& createRoom(int32_t id, sim::RoomType type, int64_t nowMs);
    // The sport room a ticket from a lobby in another process sets up, opened on its first player's entry;
    // null when the ticket carries no match or its room was opened here before.
    Room* openSportRoomOf(const Ticket& ticket, int64_t nowMs);
    void onEnterRoom(const std::shared_ptr<Connection>& conn, const FrameHeader& header, const Snake::ReqEnterRoom& req);
    // The session's room when the message names the session's user, room and room type; otherwise the
    // connection broke the rules and is closed.
    Room* checkedRoom(const std::shared_ptr<Connection>& conn, int32_t userId, int32_t roomId, int32_t roomType);
    // Rooms tick in kTickPhases groups spread over the tick (by room id), so that the moves of one group
    // are written while the next waits, instead of every member waiting for every room's tick.
    static constexpr int kTickPhases = 4;
    void scheduleTick();
    // tickAtMs: when this phase was due on the rhythm (the server clock's ms), a little before now.
    void tickPhase(int phase, int64_t tickAtMs);

    asio::io_context& _io;
    Store& _store;
    ResultWriter* _results;
    const TicketSigner& _tickets;
    RoomSettings _settings;
    asio::steady_timer _tickTimer;
    std::chrono::steady_clock::time_point _nextTick;
    int _phase = 0;
    TickLateness _lateness;
    bool _running = false;
    std::map<int32_t, std::unique_ptr<Room>> _rooms;
    std::map<const Connection*, Session> _sessions;  // connections that entered a room
    // Sport rooms opened here lately (id -> when), so that a ticket still good after its match has closed
    // cannot open the match again.
    std::map<int32_t, int64_t> _sportOpened;
    int32_t _nextRoomId = 1;
    uint64_t _seed;
};
