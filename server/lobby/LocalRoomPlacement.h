// One machine: every player goes to the room server of this process, which holds a place for it.
#pragma once

#include "lobby/RoomPlacement.h"

class RoomServer;

class LocalRoomPlacement : public RoomPlacement {
public:
    LocalRoomPlacement(RoomServer& rooms, std::string host) : _rooms(rooms), _host(std::move(host)) {}

    // Known once the room server's port is open.
    void setPort(uint16_t port) { _port = port; }

    std::optional<RoomPlace> place(int roomType, int64_t nowMs) override;
    int32_t reserveSportRoomId() override;
    std::optional<RoomPlace> openSport(int32_t roomId, const std::vector<Snake::Robot>& robots, int players,
                                       int64_t nowMs) override;

private:
    RoomServer& _rooms;
    std::string _host;
    uint16_t _port = 0;
};
