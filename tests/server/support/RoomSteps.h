// The client's side of entering a room, step by step as the game does it: ReqEnterRoom (2) on the lobby,
// RspSubServer, connect to the named room server, TimeStamp and ReqEnterRoom (46) with the room data.
#pragma once

#include "TestClient.h"
#include "msg_snakesgame.pb.h"

namespace servertest {

bool askForRoom(TestClient& lobby, int roomType, Snake::RspSubServer& sub);
// Connects room to the server sub names (its port on loopback, or at sub.ip() with useSubHost) and enters;
// init gets RoomInit.
bool enterRoom(TestClient& room, int32_t userId, int roomType, const Snake::RspSubServer& sub, Snake::RoomInit& init,
               bool useSubHost = false);
// Both of the above.
bool joinRoom(TestClient& lobby, TestClient& room, int32_t userId, int roomType, Snake::RoomInit& init);

bool sendBornPoint(TestClient& room, const Snake::RoomInit& init, float x, float y);
bool sendControl(TestClient& room, const Snake::RoomInit& init, float radian, bool boost);

}  // namespace servertest
