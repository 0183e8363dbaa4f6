// Lobby role: a player goes to the least-loaded live room server of the registry that serves the room
// type; the ticket names no room, and that server seats the player in an open room of the type on entry.
#pragma once

#include "lobby/RoomPlacement.h"

class RoomDirectory;

class ClusterRoomPlacement : public RoomPlacement {
public:
    explicit ClusterRoomPlacement(RoomDirectory& directory) : _directory(directory) {}

    std::optional<RoomPlace> place(int roomType, int64_t nowMs) override;
    int32_t reserveSportRoomId() override { return ++_sportRoomSerial; }
    // Sport matches are not placed across processes yet: always nothing, so the players stay seated.
    std::optional<RoomPlace> openSport(int32_t roomId, const std::vector<Snake::Robot>& robots, int players,
                                       int64_t nowMs) override;

private:
    RoomDirectory& _directory;
    int32_t _sportRoomSerial = 0;
};
