/*
 * Maps command ids to protobuf default instances and makes new messages from them. The objects at
 * the end of the file fill the map through regProtoMsg while static objects are initialised;
 * decoding later only looks ids up. GameMessage asks getPrototype first and drops the frame when
 * the id has no entry, so it calls create only for registered ids.
 */
#include "net/codec/SnakeProtoFactory.h"

#include <google/protobuf/message.h>

#include "msg_snakesgame.pb.h"
#include "net/codec/SnakeProtoRegister.h"

// Built on the first call, so a registration object finds the factory ready whatever the order in
// which static objects are initialised.
SnakeProtoFactory* SnakeProtoFactory::getInstance() {
    // Never destroyed: the network thread runs until the process ends and may still be decoding while
    // static objects are torn down at exit.
    static SnakeProtoFactory* instance = new SnakeProtoFactory();
    return instance;
}

// Only the pointer is stored, so the prototype must live as long as the factory. Registering an id
// twice raises no error: the later type wins, and payloads of that id are then parsed as that
// type.
void SnakeProtoFactory::regProtoMsg(uint16_t id, const google::protobuf::Message* prototype) {
    _prototypes[id] = prototype;
}

google::protobuf::Message* SnakeProtoFactory::create(uint16_t id) const { return create(id, nullptr); }

google::protobuf::Message* SnakeProtoFactory::create(uint16_t id, google::protobuf::Arena* arena) const {
    const google::protobuf::Message* prototype = getPrototype(id);
    // New makes an empty message of the prototype's concrete type, so supporting another type
    // takes a table entry and no change here.
    return prototype ? prototype->New(arena) : nullptr;
}

const google::protobuf::Message* SnakeProtoFactory::getPrototype(uint16_t id) const {
    // A lookup must leave the map untouched: inserting an entry for an unknown id would be a write
    // to a map that is read without a lock.
    auto it = _prototypes.find(id);
    return it == _prototypes.end() ? nullptr : it->second;
}

// The command-id table. The registrations live in this file so that linking the factory always brings
// the whole table with it. Ids 9 and 49-51 are unused; 2/46 share ReqEnterRoom (lobby and room server),
// 19/23 share Player (profile change out, purchase answer in).
namespace {
// The number is the key that travels in the frame header, while the object's name only has to be
// unique here. Changing a number makes a peer that still uses the former one parse the payload as
// another type or drop it. The order of the lines has no effect as long as each id appears once.
SnakeProtoRegister<Snake::ReqPresence> regReqPresence(0);
SnakeProtoRegister<Snake::RspPresence> regRspPresence(1);
SnakeProtoRegister<Snake::ReqEnterRoom> regReqEnterRoom(2);
SnakeProtoRegister<Snake::RoomInit> regRoomInit(3);
SnakeProtoRegister<Snake::BroadEnterRoom> regBroadEnterRoom(4);
SnakeProtoRegister<Snake::ReqControl> regReqControl(5);
SnakeProtoRegister<Snake::BroadWaitUser> regBroadWaitUser(6);
SnakeProtoRegister<Snake::BroadSnakeEat> regBroadSnakeEat(7);
SnakeProtoRegister<Snake::BroadFood> regBroadFood(8);
// The step from 8 to 10 means that a frame with id 9 finds no prototype; the decoder removes it,
// counts it as dropped and can go on with the next frame.
SnakeProtoRegister<Snake::BroadMove> regBroadMove(10);
SnakeProtoRegister<Snake::BroadSnakeDie> regBroadSnakeDie(11);
SnakeProtoRegister<Snake::ReqExitRoom> regReqExitRoom(12);
SnakeProtoRegister<Snake::BroadExitRoom> regBroadExitRoom(13);
SnakeProtoRegister<Snake::TimeStamp> regTimeStamp(14);
SnakeProtoRegister<Snake::ReqRank> regReqRank(15);
SnakeProtoRegister<Snake::RespRank> regRespRank(16);
SnakeProtoRegister<Snake::ReqUserData> regReqUserData(17);
SnakeProtoRegister<Snake::RespUserData> regRespUserData(18);
// Shares its type with id 23, so the parsed message alone does not tell the two apart; a receiver
// has to look at getCmdId.
SnakeProtoRegister<Snake::Player> regPlayerAlter(19);
SnakeProtoRegister<Snake::RspAlterUserData> regRspAlterUserData(20);
SnakeProtoRegister<Snake::ReqBornPoint> regReqBornPoint(21);
SnakeProtoRegister<Snake::ReqThirdCount> regReqThirdCount(22);
SnakeProtoRegister<Snake::Player> regPlayerBought(23);
SnakeProtoRegister<Snake::ReqBuyArticle> regReqBuyArticle(24);
SnakeProtoRegister<Snake::BroadUserReady> regBroadUserReady(25);
SnakeProtoRegister<Snake::ReqImReady> regReqImReady(26);
SnakeProtoRegister<Snake::ReqLogout> regReqLogout(27);
SnakeProtoRegister<Snake::BroadShotBullet> regBroadShotBullet(28);
SnakeProtoRegister<Snake::BroadMail> regBroadMail(29);
SnakeProtoRegister<Snake::ReqMailStatus> regReqMailStatus(30);
SnakeProtoRegister<Snake::ReqFriendOper> regReqFriendOper(31);
SnakeProtoRegister<Snake::RspFridList> regRspFridList(32);
SnakeProtoRegister<Snake::ReqInviteFrid> regReqInviteFrid(33);
SnakeProtoRegister<Snake::RspInviteFrid> regRspInviteFrid(34);
SnakeProtoRegister<Snake::BroadAllTimeUp> regBroadAllTimeUp(35);
SnakeProtoRegister<Snake::ReqPortrait> regReqPortrait(36);
SnakeProtoRegister<Snake::RspPortrait> regRspPortrait(37);
SnakeProtoRegister<Snake::BulletBoomPoint> regBulletBoomPoint(38);
SnakeProtoRegister<Snake::BroadGoldChange> regBroadGoldChange(39);
SnakeProtoRegister<Snake::ReqUseProper> regReqUseProper(40);
SnakeProtoRegister<Snake::ReqVersion> regReqVersion(41);
SnakeProtoRegister<Snake::RspVersion> regRspVersion(42);
SnakeProtoRegister<Snake::ReqShareAward> regReqShareAward(43);
SnakeProtoRegister<Snake::RspShareAward> regRspShareAward(44);
SnakeProtoRegister<Snake::RspSubServer> regRspSubServer(45);
SnakeProtoRegister<Snake::ReqEnterRoom> regReqSubSrvEnterRoom(46);
SnakeProtoRegister<Snake::AddCoin> regAddCoin(47);
// Ids 48 to 51 have no entry, so create returns null for them.
SnakeProtoRegister<Snake::ReqRestart> regReqRestart(52);
SnakeProtoRegister<Snake::RspRestart> regRspRestart(53);
}  // namespace
