// The command ids of the frame header that the servers read and write, from the protocol's table. Ids 2
// and 46 share ReqEnterRoom (the lobby's room request, the room server's entry).
#pragma once

#include <cstdint>

struct Cmd {
    enum : uint16_t {
        ReqPresence = 0,
        RspPresence = 1,
        ReqEnterRoom = 2,
        RoomInit = 3,
        BroadEnterRoom = 4,
        ReqControl = 5,
        BroadWaitUser = 6,
        BroadSnakeEat = 7,
        BroadFood = 8,
        BroadMove = 10,
        BroadSnakeDie = 11,
        ReqExitRoom = 12,
        BroadExitRoom = 13,
        TimeStamp = 14,
        RspAlterUserData = 20,
        ReqBornPoint = 21,
        BroadUserReady = 25,
        ReqImReady = 26,
        ReqLogout = 27,
        BroadShotBullet = 28,
        BroadMail = 29,
        ReqMailStatus = 30,
        ReqFriendOper = 31,
        RspFridList = 32,
        ReqInviteFrid = 33,
        RspInviteFrid = 34,
        BroadAllTimeUp = 35,
        ReqPortrait = 36,
        RspPortrait = 37,
        BulletBoomPoint = 38,
        BroadGoldChange = 39,
        ReqUseProper = 40,
        ReqVersion = 41,
        RspVersion = 42,
        ReqShareAward = 43,
        RspShareAward = 44,
        RspSubServer = 45,
        ReqSubSrvEnterRoom = 46,
        AddCoin = 47,
    };
};
