/*
 * Asks the directory for a server at each placement and keeps only a serial for sport ids;
 * openSport reuses place and replaces its room id 0 with the reserved one.
 */
#include "cluster/ClusterRoomPlacement.h"

#include "cluster/RoomDirectory.h"
#include "sim/SimTypes.h"

// The largest possible id, 2^30 + 16383 * 65536 + 65535, is 2^31 - 1, just what int32_t holds.
ClusterRoomPlacement::ClusterRoomPlacement(RoomDirectory& directory)
    : _directory(directory),
      _lobbyBase(kSportRoomIdBase + static_cast<int32_t>(directory.lobbySerial() % kLobbies) * kRoomsPerLobby) {}

std::optional<RoomPlace> ClusterRoomPlacement::place(int roomType, int64_t) {
    const std::optional<RoomServerRecord> server = _directory.pick(roomType);
    if (!server) return std::nullopt;
    return RoomPlace{server->host, server->port, 0};
}

int32_t ClusterRoomPlacement::reserveSportRoomId() {
    // Counts before use, so the first id is _lobbyBase + 1; after 65535 the serial wraps to 0 and
    // ids repeat.
    _sportRoomSerial = (_sportRoomSerial + 1) % kRoomsPerLobby;
    return _lobbyBase + _sportRoomSerial;
}

std::optional<RoomPlace> ClusterRoomPlacement::openSport(int32_t roomId, const std::vector<Snake::Robot>&, int,
                                                         int64_t nowMs) {
    std::optional<RoomPlace> place = this->place(static_cast<int>(sim::RoomType::Sport), nowMs);
    if (place) place->roomId = roomId;
    return place;
}
