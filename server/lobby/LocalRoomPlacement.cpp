/*
 * Answers placement requests from the room server in this process, pairing its room ids with the
 * configured host and port.
 */
#include "lobby/LocalRoomPlacement.h"

#include "room/RoomServer.h"

std::optional<RoomPlace> LocalRoomPlacement::place(int roomType, int64_t nowMs) {
    return RoomPlace{_host, _port, _rooms.assignRoom(roomType, nowMs)};
}

int32_t LocalRoomPlacement::reserveSportRoomId() { return _rooms.reserveRoomId(); }

std::optional<RoomPlace> LocalRoomPlacement::openSport(int32_t roomId, const std::vector<Snake::Robot>& robots,
                                                       int players, int64_t nowMs) {
    // Opens the room under the id the caller passes in, and the same id goes back in the place.
    _rooms.openSportRoom(roomId, robots, players, nowMs);
    return RoomPlace{_host, _port, roomId};
}
