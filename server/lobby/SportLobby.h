// Sport waiting rooms on the lobby: six seats each, filled in order of arrival. Every seated player sees
// who sits there (BroadWaitUser) and who is ready (BroadUserReady); when all of them are ready, the free
// seats get robots and the players are sent to the match room, which opens under the waiting room's id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "msg_snakesgame.pb.h"
#include "store/Account.h"

class Connection;
class RoomPlacement;
struct RoomPlace;

class SportLobby {
public:
    static constexpr int kSeats = 6;
    // Values of ReqImReady.ifready / BroadUserReady.ifready.
    static constexpr int kLeaving = -1;
    static constexpr int kNotReady = 0;
    static constexpr int kReady = 1;

    // Sends one player of a starting match to its room (RspSubServer with the room id and the robots).
    using StartPlayer =
        std::function<void(const std::shared_ptr<Connection>&, const RoomPlace&, const std::vector<Snake::Robot>&)>;

    SportLobby(RoomPlacement& rooms, StartPlayer startPlayer);

    // ReqEnterRoom with room type 2: a seat in a room that is waiting for players.
    void join(const std::shared_ptr<Connection>& conn, const Account& account);
    // A seat in the given waiting room (a friend's invitation); false, and the player seated nowhere new,
    // when that room has no free seat or is no longer waiting.
    bool joinRoom(const std::shared_ptr<Connection>& conn, const Account& account, int32_t roomId);
    // ReqImReady from a seated player. False when the message does not fit the player's seat (another
    // room id, an unknown value): the caller treats that as a broken rule.
    bool ready(int32_t userId, int32_t roomId, int ifready, int64_t nowMs);
    // The player's lobby session ended: its seat is freed as if it had left.
    void leave(int32_t userId);

    // The waiting room of a seated player, 0 when it has none.
    int32_t roomOf(int32_t userId) const;

private:
    struct Seat {
        std::shared_ptr<Connection> conn;
        Account account;
        int ready = kNotReady;
    };
    struct WaitingRoom {
        int32_t id = 0;
        std::vector<Seat> seats;  // in order of arrival; at most kSeats
    };

    void seat(WaitingRoom& room, const std::shared_ptr<Connection>& conn, const Account& account);
    void send(WaitingRoom& room, uint16_t cmdId, const google::protobuf::MessageLite& msg);
    void startIfAllReady(WaitingRoom& room, int64_t nowMs);

    RoomPlacement& _rooms;
    StartPlayer _startPlayer;
    std::map<int32_t, WaitingRoom> _waiting;
    std::map<int32_t, int32_t> _seatOf;  // user id -> waiting room id
    int32_t _robotSerial = 0;
};
