/*
 * Keeps the waiting rooms of sport matches in two maps that must agree: the rooms with their
 * seats, and the room id of each seated player. Both ways in end in seat(), which takes a newcomer
 * as not ready; ready() and leave() change the marks or the seats and then let startIfAllReady()
 * decide whether the match begins. A start erases the room from both maps, so a reference to a
 * room may be dead once that call returns.
 */
#include "lobby/SportLobby.h"

#include "CommandId.h"
#include "Log.h"
#include "ServerClock.h"
#include "WireRecords.h"
#include "net/Connection.h"
#include "net/codec/FrameWriter.h"
#include "lobby/RoomPlacement.h"

namespace {
constexpr int kRobotSkins = 21;  // a seat's robot wears one of the skins 0-20
}  // namespace

SportLobby::SportLobby(RoomPlacement& rooms, StartPlayer startPlayer) : _rooms(rooms), _startPlayer(std::move(startPlayer)) {}

int32_t SportLobby::roomOf(int32_t userId) const {
    auto it = _seatOf.find(userId);
    return it == _seatOf.end() ? 0 : it->second;
}

void SportLobby::send(WaitingRoom& room, uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    std::string frame;
    if (FrameWriter::write(cmdId, 0, msg, frame) < 0) return;
    // sendFrame may close a connection whose queue is full, but the connection posts its onClosed
    // instead of calling it, so no seat is removed while this loop runs.
    for (Seat& seat : room.seats) seat.conn->sendFrame(frame);
}

void SportLobby::join(const std::shared_ptr<Connection>& conn, const Account& account) {
    // A player holds one seat at a time. The old one is freed before the search, so the search may
    // find the same room again and seat the player at its end.
    if (roomOf(account.userId)) leave(account.userId);
    WaitingRoom* room = nullptr;
    for (auto& entry : _waiting) {
        if (static_cast<int>(entry.second.seats.size()) < kSeats) {
            room = &entry.second;
            break;
        }
    }
    if (!room) {
        const int32_t id = _rooms.reserveSportRoomId();
        room = &_waiting[id];
        room->id = id;
    }
    seat(*room, conn, account);
}

bool SportLobby::joinRoom(const std::shared_ptr<Connection>& conn, const Account& account, int32_t roomId) {
    // roomOf gives 0 for a player without a seat, so without the second test a request for room 0
    // would count as already seated.
    if (roomOf(account.userId) == roomId && roomId != 0) return true;
    auto it = _waiting.find(roomId);
    // Tested before the old seat is given up: a refusal here leaves the player where it was.
    if (it == _waiting.end() || static_cast<int>(it->second.seats.size()) >= kSeats) return false;
    if (roomOf(account.userId)) leave(account.userId);
    // Leaving may have started the room's match (the one who left was the last not ready).
    it = _waiting.find(roomId);
    if (it == _waiting.end()) return false;
    seat(it->second, conn, account);
    return true;
}

void SportLobby::seat(WaitingRoom& room, const std::shared_ptr<Connection>& conn, const Account& account) {
    // The newcomer to everyone already seated, then the whole room (with its ready marks) to the newcomer.
    Snake::BroadWaitUser arrival;
    WireRecords::fillPlayer(account, arrival.add_player());
    arrival.set_roomid(room.id);
    send(room, Cmd::BroadWaitUser, arrival);

    // Added only after the arrival went out, so the newcomer gets one full list with itself in it,
    // not its own arrival as well.
    room.seats.push_back(Seat{conn, account, kNotReady});
    _seatOf[account.userId] = room.id;
    Snake::BroadWaitUser everyone;
    Snake::BroadUserReady marks;
    for (const Seat& seated : room.seats) {
        WireRecords::fillPlayer(seated.account, everyone.add_player());
        if (seated.ready == kReady) {
            marks.add_userid(seated.account.userId);
            marks.add_ifready(kReady);
        }
    }
    everyone.set_roomid(room.id);
    conn->send(Cmd::BroadWaitUser, everyone);
    if (marks.userid_size() > 0) conn->send(Cmd::BroadUserReady, marks);
    Log::info("sport room %d: player %d seated (%zu of %d)", room.id, account.userId, room.seats.size(), kSeats);
}

// Checks the message against the seat before anything changes; a valid mark is stored, shown to
// the whole room, the sender included, and may start the match.
bool SportLobby::ready(int32_t userId, int32_t roomId, int ifready, int64_t nowMs) {
    auto seatOf = _seatOf.find(userId);
    if (seatOf == _seatOf.end() || seatOf->second != roomId) {
        // Leaving a room the player is no longer in (the match started, it was freed) is harmless.
        return ifready == kLeaving;
    }
    if (ifready != kLeaving && ifready != kNotReady && ifready != kReady) return false;
    if (ifready == kLeaving) {
        leave(userId);
        return true;
    }
    // The seat found above guarantees that the room exists, so the lookup does not create an empty
    // one.
    WaitingRoom& room = _waiting[roomId];
    for (Seat& seat : room.seats) {
        if (seat.account.userId == userId) seat.ready = ifready;
    }
    Snake::BroadUserReady mark;
    mark.add_userid(userId);
    mark.add_ifready(ifready);
    send(room, Cmd::BroadUserReady, mark);
    // May erase the room, so it must not be used after this call.
    startIfAllReady(room, nowMs);
    return true;
}

void SportLobby::leave(int32_t userId) {
    auto seatOf = _seatOf.find(userId);
    if (seatOf == _seatOf.end()) return;
    const int32_t roomId = seatOf->second;
    _seatOf.erase(seatOf);
    WaitingRoom& room = _waiting[roomId];
    for (auto it = room.seats.begin(); it != room.seats.end(); ++it) {
        if (it->account.userId == userId) {
            room.seats.erase(it);
            break;
        }
    }
    Log::info("sport room %d: player %d left its seat", roomId, userId);
    // An empty room is dropped at once; join() would otherwise keep finding it, and its id would
    // never be released from the map.
    if (room.seats.empty()) {
        _waiting.erase(roomId);
        return;
    }
    Snake::BroadUserReady gone;
    gone.add_userid(userId);
    gone.add_ifready(kLeaving);
    send(room, Cmd::BroadUserReady, gone);
    // The one who was not ready may have been the last: the rest start now.
    startIfAllReady(room, ServerClock::nowMs());
}

// Starts the match if no seated player is unready; a full room is not required. With four players
// seated, seats 4 and 5 go to robots with the ids -5 and -6.
void SportLobby::startIfAllReady(WaitingRoom& room, int64_t nowMs) {
    if (room.seats.empty()) return;
    for (const Seat& seat : room.seats) {
        if (seat.ready != kReady) return;
    }
    std::vector<Snake::Robot> robots;
    for (int seat = static_cast<int>(room.seats.size()); seat < kSeats; ++seat) {
        Snake::Robot robot;
        // Ids -1 .. -6 by seat; the world numbers robots of its own from -1000 down.
        robot.set_robotid(-(seat + 1));
        robot.set_nickname("Robot " + std::to_string(seat + 1));
        robot.set_skinid((++_robotSerial * 7) % kRobotSkins);
        robot.set_vision(0);
        robots.push_back(robot);
    }
    // Copied because the room is destroyed below, while its id is still needed for the log.
    const int32_t id = room.id;
    // The room is given up only after the match room is open, so a failure has nothing to restore
    // but the ready marks.
    const std::optional<RoomPlace> place = _rooms.openSport(id, robots, static_cast<int>(room.seats.size()), nowMs);
    if (!place) {
        // No room server for the match now: the players stay seated, no longer ready, and may try again.
        Log::warn("sport room %d: no room server serves sport matches now", id);
        Snake::BroadUserReady marks;
        for (Seat& seat : room.seats) {
            seat.ready = kNotReady;
            marks.add_userid(seat.account.userId);
            marks.add_ifready(kNotReady);
        }
        send(room, Cmd::BroadUserReady, marks);
        return;
    }
    // Copied before the erase destroys the room. Both maps are cleared before the first player is
    // sent off, so _startPlayer already finds these players without a seat.
    const std::vector<Seat> seats = room.seats;
    for (const Seat& seat : seats) _seatOf.erase(seat.account.userId);
    _waiting.erase(id);
    Log::info("sport room %d: match starts with %zu players and %zu robots", id, seats.size(), robots.size());
    for (const Seat& seat : seats) _startPlayer(seat.conn, *place, robots);
}
