// Players on two lobby processes reach each other through Redis: friends' online flags pushed from one
// lobby to the other, and an invitation from a player on lobby A that arrives at its friend on lobby B.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "CommandId.h"
#include "RedisServer.h"
#include "cluster/RedisPlayerRelay.h"
#include "lobby/MailDropFolder.h"
#include "support/ClusterSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;
using testsupport::RedisServer;

namespace {

bool friendOp(ClusterPlayer& p, int32_t friendId, Snake::OPT opt) {
    Snake::ReqFriendOper req;
    req.set_userid(p.guest.userId);
    req.set_friendid(friendId);
    req.set_opt(opt);
    return p.lobby.send(Cmd::ReqFriendOper, req);
}

// The next entry about friendId that p is sent, skipping others.
std::optional<Snake::objFriend> nextEntryAbout(ClusterPlayer& p, int32_t friendId) {
    Received r;
    while (p.lobby.waitFor(Cmd::RspFridList, r)) {
        for (const Snake::objFriend& f : r.as<Snake::RspFridList>()->frid()) {
            if (f.friendid() == friendId) return f;
        }
    }
    return std::nullopt;
}

// Logs p in again on a new connection of its lobby (the old one closes) and tells whether its login answer
// lists friendId as online: what that lobby knows of a player on another lobby.
bool seesOnlineAtLogin(ClusterPlayer& p, uint16_t lobbyPort, int32_t friendId) {
    p.lobby.close();
    Received r;
    if (!p.lobby.connect(lobbyPort) || !p.lobby.login(p.guest.userId, p.guest.password, r)) return false;
    for (const Snake::objFriend& f : r.as<Snake::RspPresence>()->frid().frid()) {
        if (f.friendid() == friendId) return f.online();
    }
    return false;
}

}  // namespace

TEST(RedisPlayerRelayTest, AMessageTravelsAsItsUserCommandAndBytes) {
    const std::string payload("\x00\x01" "binary\xff", 9);
    int32_t user = 0;
    uint16_t cmd = 0;
    std::string back;
    ASSERT_TRUE(RedisPlayerRelay::decode(RedisPlayerRelay::encode(-7, 0xBEEF, payload), user, cmd, back));
    EXPECT_EQ(user, -7);
    EXPECT_EQ(cmd, 0xBEEF);
    EXPECT_EQ(back, payload);
    EXPECT_FALSE(RedisPlayerRelay::decode("short", user, cmd, back));
}

TEST(ClusterRelayTest, AFriendOnAnotherLobbySeesTheFlagsAndGetsTheInvitation) {
    RedisServer redis;
    ASSERT_TRUE(redis.start());
    TempDir dir;
    const std::string key = writeTicketKey(dir);
    const std::string data = dir.file("data");
    ServerProcess lobbyA(clusterArgs("lobby", redis.address(), key, data), dir.file("lobbyA.log"));
    ASSERT_TRUE(lobbyA.started()) << fileText(dir.file("lobbyA.log"));
    ServerProcess lobbyB(clusterArgs("lobby", redis.address(), key, data), dir.file("lobbyB.log"));
    ASSERT_TRUE(lobbyB.started()) << fileText(dir.file("lobbyB.log"));

    ClusterPlayer x, y;  // x on lobby A, y on lobby B
    ASSERT_TRUE(logIn(x, "127.0.0.1", lobbyA.lobbyPort()));
    ASSERT_TRUE(logIn(y, "127.0.0.1", lobbyB.lobbyPort()));
    ASSERT_TRUE(friendOp(x, y.guest.userId, Snake::OPT_ADD));
    // Answered in order: once this answer is in, the request is in the shared store.
    Snake::ReqShareAward barrier;
    barrier.set_userid(x.guest.userId);
    Received r;
    ASSERT_TRUE(x.lobby.send(Cmd::ReqShareAward, barrier) && x.lobby.waitFor(Cmd::RspShareAward, r));
    // y agrees on B (the request may have reached y's screen too, if A knew already that y is online).
    ASSERT_TRUE(friendOp(y, x.guest.userId, Snake::OPT_AGREE));
    std::optional<Snake::objFriend> mine;
    do {
        mine = nextEntryAbout(y, x.guest.userId);
    } while (mine && mine->status() != Snake::STATUS_BOTH);
    ASSERT_TRUE(mine) << fileText(dir.file("lobbyB.log"));

    // A learns within a round of its relay that y is online on B, and B that x is on A.
    ASSERT_TRUE(eventually([&] { return seesOnlineAtLogin(x, lobbyA.lobbyPort(), y.guest.userId); }, 100))
        << "lobby A never saw y online on lobby B";
    ASSERT_TRUE(eventually([&] { return seesOnlineAtLogin(y, lobbyB.lobbyPort(), x.guest.userId); }, 100))
        << "lobby B never saw x online on lobby A\n" << fileText(dir.file("lobbyA.log")) << fileText(dir.file("lobbyB.log"));
    // y's last login there was pushed to x on the other lobby, and so is y's leaving.
    std::optional<Snake::objFriend> flag;
    do {
        flag = nextEntryAbout(x, y.guest.userId);
    } while (flag && !flag->online());
    ASSERT_TRUE(flag) << "x on A never heard on its own connection that y came online on B";

    // x sits in a sport waiting room on A and invites y, who is on B: the invitation arrives there.
    Snake::ReqEnterRoom sport;
    sport.set_userid(x.guest.userId);
    sport.set_roomtype(2);
    ASSERT_TRUE(x.lobby.send(Cmd::ReqEnterRoom, sport));
    ASSERT_TRUE(x.lobby.waitFor(Cmd::BroadWaitUser, r));
    const int32_t waitingRoom = r.as<Snake::BroadWaitUser>()->roomid();
    Snake::ReqInviteFrid invite;
    invite.set_userid(x.guest.userId);
    invite.set_friendid(y.guest.userId);
    invite.set_roomid(waitingRoom);
    invite.set_status(Snake::ReqInvOut);
    ASSERT_TRUE(x.lobby.send(Cmd::ReqInviteFrid, invite));
    ASSERT_TRUE(y.lobby.waitFor(Cmd::RspInviteFrid, r)) << fileText(dir.file("lobbyA.log"));
    EXPECT_EQ(r.as<Snake::RspInviteFrid>()->status(), Snake::RspInvIn);
    EXPECT_EQ(r.as<Snake::RspInviteFrid>()->friendid(), x.guest.userId);
    EXPECT_EQ(r.as<Snake::RspInviteFrid>()->roomid(), waitingRoom);

    y.lobby.close();
    do {
        flag = nextEntryAbout(x, y.guest.userId);
    } while (flag && flag->online());
    EXPECT_TRUE(flag) << "x on A never heard that y left B";
}

TEST(ClusterRelayTest, AnOperatorMailInTheSharedFolderIsSentByOneLobbyOnly) {
    RedisServer redis;
    ASSERT_TRUE(redis.start());
    TempDir dir;
    const std::string key = writeTicketKey(dir);
    const std::string data = dir.file("data");
    ServerProcess lobbyA(clusterArgs("lobby", redis.address(), key, data), dir.file("lobbyA.log"));
    ASSERT_TRUE(lobbyA.started()) << fileText(dir.file("lobbyA.log"));
    ServerProcess lobbyB(clusterArgs("lobby", redis.address(), key, data), dir.file("lobbyB.log"));
    ASSERT_TRUE(lobbyB.started()) << fileText(dir.file("lobbyB.log"));
    ClusterPlayer x;
    ASSERT_TRUE(logIn(x, "127.0.0.1", lobbyA.lobbyPort()));

    const std::string folder = data + "/" + MailDropFolder::kFolderName;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/gift.tmp") << "{\"to\": " << x.guest.userId
                                         << ", \"title\": \"Gift\", \"text\": \"For you\", \"gold\": 5}";
    std::filesystem::rename(folder + "/gift.tmp", folder + "/gift.json");
    Received r;
    ASSERT_TRUE(x.lobby.waitFor(Cmd::BroadMail, r));
    EXPECT_EQ(r.as<Snake::BroadMail>()->mail(0).mailtitle(), "Gift");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder + "/gift.json.sent"); }));
    const std::string logs = fileText(dir.file("lobbyA.log")) + fileText(dir.file("lobbyB.log"));
    const size_t first = logs.find("mailbox: gift.json sent");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(logs.find("mailbox: gift.json sent", first + 1), std::string::npos) << "sent by both lobbies";
    EXPECT_FALSE(std::filesystem::exists(folder + "/gift.json.taken"));
}
