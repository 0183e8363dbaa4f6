// Where the lobby sends a player who asks for a room: the room server in this process, or (lobby role)
// the least-loaded live room server of the registry. The lobby then signs a ticket for that room.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "msg_snakesgame.pb.h"

struct RoomPlace {
    std::string host;  // what RspSubServer names: an address clients can reach
    uint16_t port = 0;
    // The room the ticket names; 0 lets the room server pick an open room of the ticket's type on entry.
    int32_t roomId = 0;
};

class RoomPlacement {
public:
    virtual ~RoomPlacement() = default;

    // A room of type 0 or 1 for one more player; nothing when no room server serves that type now.
    virtual std::optional<RoomPlace> place(int roomType, int64_t nowMs) = 0;
    // An id for a sport waiting room that will become its match room.
    virtual int32_t reserveSportRoomId() = 0;
    // Opens the sport match under that id with its seats' robots and places held for its players;
    // nothing when no room server serves sport now.
    virtual std::optional<RoomPlace> openSport(int32_t roomId, const std::vector<Snake::Robot>& robots, int players,
                                               int64_t nowMs) = 0;
};
