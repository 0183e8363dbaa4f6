/*
 * Holds the factory against a table of command ids and message type names, then asks it for ids
 * the table leaves out. Both tests go through the shared instance and its create, whose result the
 * caller owns.
 */
#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include "msg_snakesgame.pb.h"
#include "net/codec/SnakeProtoFactory.h"

namespace {

// The protocol's command-id table, written out independently of the registration code.
const struct {
    // The ids have gaps, and a type may stand under two of them: ReqEnterRoom under 2 and 46,
    // Player under 19 and 23. So an id gives one type, but a type does not give one id.
    uint16_t id;
    // Written without the package; the test puts "Snake." in front before comparing with the
    // descriptor's full name.
    const char* type;
} kCommandTable[] = {
    {0, "ReqPresence"},      {1, "RspPresence"},     {2, "ReqEnterRoom"},    {3, "RoomInit"},
    {4, "BroadEnterRoom"},   {5, "ReqControl"},      {6, "BroadWaitUser"},   {7, "BroadSnakeEat"},
    {8, "BroadFood"},        {10, "BroadMove"},      {11, "BroadSnakeDie"},  {12, "ReqExitRoom"},
    {13, "BroadExitRoom"},   {14, "TimeStamp"},      {15, "ReqRank"},        {16, "RespRank"},
    {17, "ReqUserData"},     {18, "RespUserData"},   {19, "Player"},         {20, "RspAlterUserData"},
    {21, "ReqBornPoint"},    {22, "ReqThirdCount"},  {23, "Player"},         {24, "ReqBuyArticle"},
    {25, "BroadUserReady"},  {26, "ReqImReady"},     {27, "ReqLogout"},      {28, "BroadShotBullet"},
    {29, "BroadMail"},       {30, "ReqMailStatus"},  {31, "ReqFriendOper"},  {32, "RspFridList"},
    {33, "ReqInviteFrid"},   {34, "RspInviteFrid"},  {35, "BroadAllTimeUp"}, {36, "ReqPortrait"},
    {37, "RspPortrait"},     {38, "BulletBoomPoint"}, {39, "BroadGoldChange"}, {40, "ReqUseProper"},
    {41, "ReqVersion"},      {42, "RspVersion"},     {43, "ReqShareAward"},  {44, "RspShareAward"},
    {45, "RspSubServer"},    {46, "ReqEnterRoom"},   {47, "AddCoin"},        {52, "ReqRestart"},
    {53, "RspRestart"},
};

TEST(SnakeProtoFactory, EveryCommandIdCreatesAFreshMessageOfItsType) {
    SnakeProtoFactory* factory = SnakeProtoFactory::getInstance();
    for (const auto& row : kCommandTable) {
        SCOPED_TRACE(row.id);
        std::unique_ptr<google::protobuf::Message> a(factory->create(row.id));
        // Both messages stay alive until the end of the row. Were the first freed before the
        // second is made, the allocator could reuse its address and the comparison of pointers
        // would mean nothing.
        std::unique_ptr<google::protobuf::Message> b(factory->create(row.id));
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetDescriptor()->full_name(), std::string("Snake.") + row.type);
        EXPECT_NE(a.get(), b.get());
        // The prototype must not be handed out itself: the unique_ptr here would delete an object
        // the factory still refers to.
        EXPECT_NE(a.get(), factory->getPrototype(row.id));
    }
}

TEST(SnakeProtoFactory, UnusedIdsCreateNothing) {
    // 9 and 48 to 51 are gaps inside the table, 54 is the first id past its end and 65535 the
    // largest a uint16_t can hold.
    for (uint16_t id : {9, 48, 49, 50, 51, 54, 65535}) {
        EXPECT_EQ(SnakeProtoFactory::getInstance()->create(id), nullptr) << id;
    }
}

}  // namespace
