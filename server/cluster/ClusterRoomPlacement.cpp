#include "cluster/ClusterRoomPlacement.h"

#include "cluster/RoomDirectory.h"

std::optional<RoomPlace> ClusterRoomPlacement::place(int roomType, int64_t) {
    const std::optional<RoomServerRecord> server = _directory.pick(roomType);
    if (!server) return std::nullopt;
    return RoomPlace{server->host, server->port, 0};
}

std::optional<RoomPlace> ClusterRoomPlacement::openSport(int32_t, const std::vector<Snake::Robot>&, int, int64_t) {
    return std::nullopt;
}
