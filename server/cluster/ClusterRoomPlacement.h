// Lobby role: a player goes to the least-loaded live room server of the registry that serves the room
// type; the ticket names no room, and that server seats the player in an open room of the type on entry.
// A sport match goes to one such server too, under an id this lobby picks: the players' tickets carry the
// match, and the room server opens it when the first of them enters.
#pragma once

#include "lobby/RoomPlacement.h"

class RoomDirectory;

class ClusterRoomPlacement : public RoomPlacement {
public:
    // Sport room ids: kSportRoomIdBase + (lobby serial mod kLobbies) * kRoomsPerLobby + (serial mod
    // kRoomsPerLobby), so the lobbies' ids never meet (for up to kLobbies lobbies), and stay clear of the ids
    // a room server gives its own endless and time-limited rooms (counted up from 1).
    static constexpr int32_t kSportRoomIdBase = 1 << 30;
    static constexpr int32_t kRoomsPerLobby = 1 << 16;
    static constexpr int32_t kLobbies = 1 << 14;

    explicit ClusterRoomPlacement(RoomDirectory& directory);

    std::optional<RoomPlace> place(int roomType, int64_t nowMs) override;
    int32_t reserveSportRoomId() override;
    std::optional<RoomPlace> openSport(int32_t roomId, const std::vector<Snake::Robot>& robots, int players,
                                       int64_t nowMs) override;

private:
    RoomDirectory& _directory;
    int32_t _lobbyBase;
    int32_t _sportRoomSerial = 0;
};
