/*
 * Runs the rooms of one process from a single timer and routes the messages of entered connections
 * to them. A connection enters with a ticket, which finds, assigns or opens a room; the session
 * map then ties the connection to that room, and later requests must agree with it. The timer
 * wakes kTickPhases times per tick, and each wake ticks one share of the rooms and closes those
 * with nothing left to serve. Timer handler and message callbacks share rooms and sessions without
 * a lock, so they must not run at the same time.
 */
#include "room/RoomServer.h"

#include <algorithm>
#include <cmath>

#include "CommandId.h"
#include "Log.h"
#include "ServerClock.h"
#include "store/Store.h"

RoomServer::RoomServer(asio::io_context& io, Store& store, const TicketSigner& tickets, const RoomSettings& settings,
                       ResultWriter* results)
    : _io(io), _store(store), _results(results), _tickets(tickets), _settings(settings), _tickTimer(io),
      _seed(static_cast<uint64_t>(ServerClock::nowMs())) {}

RoomServer::~RoomServer() = default;

void RoomServer::start() {
    _running = true;
    // The first tick comes one phase later, because scheduleTick advances this time before arming
    // the timer.
    _nextTick = std::chrono::steady_clock::now();
    scheduleTick();
}

void RoomServer::stop() {
    _running = false;
    _tickTimer.cancel();
    for (auto& s : _sessions) s.second.conn->close("server stopping");
}

void RoomServer::scheduleTick() {
    if (!_running) return;
    // The timer keeps a fixed rhythm: a late wake does not push the later ones back, and each room ticks on
    // its own grid of tick times (its moves are stamped on it). Less than a tick behind, the phases catch up
    // at once; further behind, whole ticks are skipped (the worlds catch up their steps in the next one).
    const std::chrono::microseconds phaseTime(int64_t(_settings.tickMs) * 1000 / kTickPhases);
    _nextTick += phaseTime;
    const auto now = std::chrono::steady_clock::now();
    // Integer division keeps only whole ticks, so the phase order survives the jump. With a full
    // tick of 46 ms and a wake 100 ms behind, 100 / 46 gives 2 ticks: the schedule moves on by 92
    // ms and the remaining 8 ms are caught up by timers that fire at once.
    if (_nextTick + phaseTime * kTickPhases < now) {
        _nextTick += (now - _nextTick) / (phaseTime * kTickPhases) * (phaseTime * kTickPhases);
    }
    _tickTimer.expires_at(_nextTick);
    _tickTimer.async_wait([this](const asio::error_code& error) {
        // Cancelling the timer arrives here as an error. A handler that was already queued when
        // stop ran carries none, so the flag is checked as well.
        if (error || !_running) return;
        // Measured against the scheduled time, so it must be read before scheduleTick moves
        // _nextTick on.
        const auto late = std::chrono::steady_clock::now() - _nextTick;
        ++_lateness.wakes;
        _lateness.maxLateUs =
            std::max<int64_t>(_lateness.maxLateUs, std::chrono::duration_cast<std::chrono::microseconds>(late).count());
        tickPhase(_phase, std::chrono::duration_cast<std::chrono::milliseconds>(_nextTick.time_since_epoch()).count());
        _phase = (_phase + 1) % kTickPhases;
        scheduleTick();
    });
}

RoomServer::TickLateness RoomServer::takeTickLateness() {
    // Copying and clearing together makes each call report the wakes since the previous call.
    const TickLateness taken = _lateness;
    _lateness = TickLateness{};
    return taken;
}

void RoomServer::tickPhase(int phase, int64_t tickAtMs) {
    // The rooms run on the rhythm's times, not the moment of the wake: every room's ticks stay exactly a
    // tick apart, so a snake's steps fall due at the same point of each tick.
    const int64_t now = tickAtMs;
    for (auto it = _rooms.begin(); it != _rooms.end();) {
        Room& room = *it->second;
        // A room belongs to one phase for life, chosen by its id, so it ticks once in kTickPhases
        // wakes. The unsigned cast keeps the remainder from going negative, which would match no
        // phase and leave the room without ticks.
        if (static_cast<int>(static_cast<uint32_t>(room.id()) % kTickPhases) != phase) {
            ++it;
            continue;
        }
        // Checked before the tick, so an empty room costs no further step. Places still held count
        // as a reason to stay, which protects a room opened moments ago whose player has not
        // arrived.
        if (room.disposable(now)) {
            Log::info("room %d closed", room.id());
            it = _rooms.erase(it);
            continue;
        }
        room.tick(now);
        ++it;
    }
}

Room& RoomServer::createRoom(int32_t id, sim::RoomType type, int64_t nowMs) {
    // Adding the id to the server's seed gives rooms with different ids different world seeds.
    auto room = std::make_unique<Room>(id, type, _settings, _store, _seed + static_cast<uint64_t>(id), nowMs, _results);
    Room& ref = *room;
    // Moving the pointer does not move the room, so ref stays valid. An id already in the map
    // would have its room replaced, so callers pass one that is free.
    _rooms[id] = std::move(room);
    Log::info("room %d opened, type %d", id, static_cast<int>(type));
    return ref;
}

int32_t RoomServer::assignRoom(int roomType, int64_t nowMs) {
    const auto type = static_cast<sim::RoomType>(roomType);
    // The fullest room that still takes players: rooms fill up before new ones open.
    Room* best = nullptr;
    for (auto& entry : _rooms) {
        Room& room = *entry.second;
        if (room.type() != type || !room.acceptsPlayers(nowMs)) continue;
        // Compares members only, while acceptsPlayers also counts held places: at capacity 100, a
        // room with 98 members and 2 live reservations is passed over. On a tie the room met first
        // stays.
        if (!best || room.memberCount() > best->memberCount()) best = &room;
    }
    if (!best) best = &createRoom(_nextRoomId++, type, nowMs);
    // Held until a ticket issued now would expire. The next call already sees the place as taken,
    // and a new room is not closed before its player enters.
    best->reserveSeat(nowMs + TicketSigner::kLifetimeMs);
    return best->id();
}

void RoomServer::openSportRoom(int32_t roomId, const std::vector<Snake::Robot>& robots, int players,
                               int64_t nowMs) {
    // Forgets openings older than two ticket lifetimes, so the record does not grow with each
    // match.
    for (auto it = _sportOpened.begin(); it != _sportOpened.end();) {
        it = nowMs - it->second > 2 * TicketSigner::kLifetimeMs ? _sportOpened.erase(it) : std::next(it);
    }
    // Kept apart from _rooms so that the opening is remembered after the room has closed;
    // openSportRoomOf relies on it.
    _sportOpened[roomId] = nowMs;
    Room& room = createRoom(roomId, sim::RoomType::Sport, nowMs);
    // One place per expected player keeps the room alive until they enter or their places expire.
    // Robots are not members and would not keep it open.
    for (int i = 0; i < players; ++i) room.reserveSeat(nowMs + TicketSigner::kLifetimeMs);
    room.addSeatRobots(robots, nowMs);
}

// Lets the first ticket to arrive open its sport room from the player count and robots it carries.
// Returns null when the ticket has no player count, or when the room exists or was opened
// recently, so a late ticket cannot start a finished match again.
Room* RoomServer::openSportRoomOf(const Ticket& ticket, int64_t nowMs) {
    if (ticket.players <= 0 || _sportOpened.count(ticket.roomId) || findRoom(ticket.roomId)) return nullptr;
    std::vector<Snake::Robot> robots;
    for (const Ticket::Robot& r : ticket.robots) {
        Snake::Robot robot;
        robot.set_robotid(r.id);
        robot.set_nickname(r.nickname);
        robot.set_skinid(r.skin);
        robot.set_vision(r.vision);
        robots.push_back(robot);
    }
    openSportRoom(ticket.roomId, robots, ticket.players, nowMs);
    Log::info("room server: sport room %d opened by the ticket of user %d", ticket.roomId, ticket.userId);
    return findRoom(ticket.roomId);
}

// The pointer is good only until the room is erased, which tickPhase does, so it is looked up
// afresh for each request and not stored.
Room* RoomServer::findRoom(int32_t roomId) {
    auto it = _rooms.find(roomId);
    return it == _rooms.end() ? nullptr : it->second.get();
}

void RoomServer::onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                           const google::protobuf::Message& msg) {
    // The order of the checks below matters: the clock request and the entry request come first
    // because they are valid without a session. Everything after them needs a connection that has
    // entered and a header naming the same user. The casts rely on the caller having parsed msg as
    // the type that belongs to header.cmdId.
    const int64_t now = ServerClock::nowMs();
    // The clock answer needs no session: the client asks for it before entering.
    if (header.cmdId == Cmd::TimeStamp) {
        Snake::TimeStamp reply;
        reply.set_timestamp(now);
        conn->send(Cmd::TimeStamp, reply);
        return;
    }
    if (header.cmdId == Cmd::ReqSubSrvEnterRoom) {
        onEnterRoom(conn, header, static_cast<const Snake::ReqEnterRoom&>(msg));
        return;
    }
    // A negative user id marks a connection that has not entered, or has left its room.
    if (conn->userId < 0) {
        Log::warn("room server: command %u before entering, from %s", unsigned(header.cmdId), conn->peer().c_str());
        conn->close("request before entering");
        return;
    }
    if (header.userId != conn->userId) {
        Log::warn("room server: header user id %d on the session of %d", header.userId, conn->userId);
        conn->close("forged header user id");
        return;
    }
    switch (header.cmdId) {
        case Cmd::ReqControl: {
            const auto& req = static_cast<const Snake::ReqControl&>(msg);
            Room* room = checkedRoom(conn, req.userid(), req.roomid(), req.roomtype());
            if (!room) return;
            // Only an angle that is not finite closes the connection; other refusals are ignored
            // without a reply.
            if (room->control(conn->userId, req.radian(), req.acc()) == sim::SimResult::BadAngle) {
                conn->close("steering angle not finite");
            }
            return;
        }
        case Cmd::ReqBornPoint: {
            const auto& req = static_cast<const Snake::ReqBornPoint&>(msg);
            Room* room = checkedRoom(conn, req.userid(), req.roomid(), req.roomtype());
            if (!room) return;
            // Coordinates outside the born band cost the connection. A request while the snake is
            // still alive gives DuplicateId, which is only logged.
            const sim::SimResult r = room->bornPoint(conn->userId, req.point().x(), req.point().y(), now);
            if (r == sim::SimResult::BadPoint) {
                Log::warn("room %d: born point (%g, %g) of %d refused", room->id(), req.point().x(), req.point().y(),
                          conn->userId);
                conn->close("born point outside the field");
            } else if (r != sim::SimResult::Ok) {
                Log::debug("room %d: born point of %d refused: %s", room->id(), conn->userId, sim::simResultName(r));
            }
            return;
        }
        case Cmd::ReqUseProper: {
            const auto& req = static_cast<const Snake::ReqUseProper&>(msg);
            Room* room = checkedRoom(conn, req.userid(), req.roomid(), req.roomtype());
            if (!room) return;
            // Not holding it is a race with the client's own count, not a fault: the request just does nothing.
            const sim::SimResult r = room->useProper(conn->userId, req.propertype(), now);
            if (r != sim::SimResult::Ok) {
                Log::debug("room %d: power-up %d of %d refused: %s", room->id(), req.propertype(), conn->userId,
                           sim::simResultName(r));
            }
            return;
        }
        case Cmd::ReqExitRoom: {
            const auto& req = static_cast<const Snake::ReqExitRoom&>(msg);
            Room* room = checkedRoom(conn, req.userid(), req.roomid(), req.roomtype());
            if (!room) return;
            // The room must be left while the user id is still set. Erasing the session and
            // resetting the id then lets the same connection enter again, and a later onClosed
            // finds nothing to undo.
            room->leave(conn->userId, now);
            _sessions.erase(conn.get());
            conn->userId = -1;
            return;
        }
        default:
            Log::debug("room server: command %u not served here", unsigned(header.cmdId));
    }
}

Room* RoomServer::checkedRoom(const std::shared_ptr<Connection>& conn, int32_t userId, int32_t roomId,
                              int32_t roomType) {
    // The room comes from the session, and the ids in the request only have to agree with it, so a
    // request cannot reach another room. On null the connection has already been closed and the
    // caller just returns.
    auto session = _sessions.find(conn.get());
    Room* room = session == _sessions.end() ? nullptr : findRoom(session->second.roomId);
    if (!room || userId != conn->userId || roomId != room->id() || roomType != static_cast<int>(room->type())) {
        Log::warn("room server: request of %d names user %d, room %d, type %d, not its session", conn->userId, userId,
                  roomId, roomType);
        conn->close("request outside the session");
        return nullptr;
    }
    return room;
}

void RoomServer::onEnterRoom(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                             const Snake::ReqEnterRoom& req) {
    const int64_t now = ServerClock::nowMs();
    // Tickets are checked against the wall clock, whereas the room times below use nowMs.
    const std::optional<Ticket> ticket = _tickets.check(req.data(), ServerClock::wallMs());
    const bool sport = req.roomtype() == static_cast<int>(sim::RoomType::Sport);
    const bool served = std::find(_settings.roomTypes.begin(), _settings.roomTypes.end(), req.roomtype()) !=
                        _settings.roomTypes.end();
    // Ticket, header and request must all name the same user and type. A sport request must also
    // name the ticket's exact room; for other types the requested room id is not compared. A
    // connection that has entered may enter again, but only as the same user.
    if (!ticket || !served || ticket->userId != req.userid() || header.userId != req.userid() ||
        ticket->roomType != req.roomtype() || (sport && (!req.has_roomid() || req.roomid() != ticket->roomId)) ||
        (conn->userId >= 0 && conn->userId != req.userid())) {
        Log::warn("room server: entry of user %d to type %d refused (ticket not valid for it)", req.userid(),
                  req.roomtype());
        conn->close("bad room ticket");
        return;
    }
    Room* room = findRoom(ticket->roomId);
    if (!room && sport) room = openSportRoomOf(*ticket, now);
    // A room of another type under the same id counts as not found, so it leads to a fresh
    // assignment or, for sport, to a refusal.
    if (room && room->type() != static_cast<sim::RoomType>(ticket->roomType)) room = nullptr;
    if ((!room || room->ended()) && !sport) {
        // The ticket's room closed while it was still good (a solo player left it and plays again): the
        // ticket grants its type, so the player goes to an open room of that type as on a first entry.
        // A ticket naming no room (a lobby in another process sent the player here) is the same case.
        const int32_t assigned = assignRoom(ticket->roomType, now);
        if (ticket->roomId != 0) {
            Log::info("room server: room %d of user %d's ticket is closed, entering room %d", ticket->roomId,
                      req.userid(), assigned);
        }
        room = findRoom(assigned);
    }
    // Reached by a sport ticket whose room has ended or could not be opened: it is good for that
    // one room and is not moved to another.
    if (!room || room->ended()) {
        Log::warn("room server: room %d of user %d's ticket is gone", ticket->roomId, req.userid());
        conn->close("room gone");
        return;
    }
    // Loaded before older sessions are touched, so a refused entry leaves the player's running
    // game as it was.
    const std::optional<Account> account = _store.loadAccount(req.userid());
    if (!account) {
        conn->close("no such account");
        return;
    }
    // One session per player: an older connection in any room goes.
    for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
        if (it->second.conn->userId == req.userid() && it->second.conn != conn) {
            it->second.conn->close("entered again on another connection");
        }
    }
    auto current = _sessions.find(conn.get());
    if (current != _sessions.end()) {
        // Entering again on the same connection leaves the previous room first; otherwise that
        // room would keep the connection as a member once the session is overwritten.
        if (Room* old = findRoom(current->second.roomId)) old->leave(conn->userId, now, conn.get());
    }
    // The player may still be a member through an older connection, so no connection is passed
    // here. Leaving first records the life in progress; enter reuses the member entry and clears
    // its alive flag, which would lose that result.
    if (room->hasMember(req.userid())) room->leave(req.userid(), now);
    conn->userId = req.userid();
    conn->markSessionStarted();
    // Registered before enter, which closes the connection if the room snapshot cannot be sent, so
    // that onClosed can find the session and remove it.
    _sessions[conn.get()] = Session{conn, room->id()};
    room->enter(conn, *account, now);
}

void RoomServer::onClosed(const std::shared_ptr<Connection>& conn) {
    auto it = _sessions.find(conn.get());
    // Nothing to do for a connection that never entered or has already left through ReqExitRoom.
    if (it == _sessions.end()) return;
    if (Room* room = findRoom(it->second.roomId)) {
        // Passing the connection protects a player who has since entered the same room on a newer
        // one: the member no longer matches this connection and stays.
        room->leave(conn->userId, ServerClock::nowMs(), conn.get());
    }
    _sessions.erase(it);
}
