/*
 * Sends a player's requests and waits for the replies that later steps depend on. The lobby's
 * RspSubServer tells enterRoom where to connect and what to present, and the RoomInit it gets back
 * supplies the room id and type for sendBornPoint and sendControl. Those two also read the user id
 * that enterRoom stores in the room client, so they come after it.
 */
#include "CommandId.h"
#include "RoomSteps.h"

namespace servertest {

bool askForRoom(TestClient& lobby, int roomType, Snake::RspSubServer& sub) {
    Snake::ReqEnterRoom req;
    // The id is taken from the client, so the lobby client must already carry the player's id.
    req.set_userid(lobby.headerUserId);
    req.set_roomtype(roomType);
    Received r;
    if (!lobby.send(Cmd::ReqEnterRoom, req) || !lobby.waitFor(Cmd::RspSubServer, r) || !r.as<Snake::RspSubServer>()) return false;
    sub = *r.as<Snake::RspSubServer>();
    return true;
}

bool enterRoom(TestClient& room, int32_t userId, int roomType, const Snake::RspSubServer& sub, Snake::RoomInit& init,
               bool useSubHost) {
    if (!room.connect(static_cast<uint16_t>(sub.port()), useSubHost ? sub.ip() : std::string("127.0.0.1"))) return false;
    room.headerUserId = userId;
    Snake::TimeStamp stamp;
    stamp.set_timestamp(0);
    Snake::ReqEnterRoom req;
    req.set_userid(userId);
    req.set_roomtype(roomType);
    req.set_data(sub.data());
    // Only type 2 hands the lobby's room id and robots on to the room server; for other types both
    // fields stay unset.
    if (roomType == 2) {
        req.set_roomid(sub.roomid());
        for (const Snake::Robot& r : sub.robot()) *req.add_robot() = r;
    }
    Received r;
    if (!room.send(Cmd::TimeStamp, stamp) || !room.send(Cmd::ReqSubSrvEnterRoom, req) || !room.waitFor(Cmd::RoomInit, r) || !r.as<Snake::RoomInit>()) return false;
    init = *r.as<Snake::RoomInit>();
    return true;
}

bool joinRoom(TestClient& lobby, TestClient& room, int32_t userId, int roomType, Snake::RoomInit& init) {
    Snake::RspSubServer sub;
    return askForRoom(lobby, roomType, sub) && enterRoom(room, userId, roomType, sub, init);
}

bool sendBornPoint(TestClient& room, const Snake::RoomInit& init, float x, float y) {
    Snake::ReqBornPoint req;
    req.mutable_point()->set_x(x);
    req.mutable_point()->set_y(y);
    req.set_userid(room.headerUserId);
    req.set_roomid(init.roomid());
    req.set_roomtype(init.roomtype());
    // True means only that the request was sent. Whether the snake exists shows in later BroadMove
    // messages, which enterAndPlay waits for.
    return room.send(Cmd::ReqBornPoint, req);
}

bool sendControl(TestClient& room, const Snake::RoomInit& init, float radian, bool boost) {
    Snake::ReqControl req;
    req.set_roomid(init.roomid());
    req.set_userid(room.headerUserId);
    req.set_radian(radian);
    req.set_roomtype(init.roomtype());
    req.set_acc(boost);
    return room.send(Cmd::ReqControl, req);
}

}  // namespace servertest
