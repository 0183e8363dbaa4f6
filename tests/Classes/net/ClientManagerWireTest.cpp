// The client manager against loopback servers that speak real frames: the room path and its order on the
// wire, the fields of every request as the server reads them back, requests while a connection is down or
// refused, connection losses, reconnects and the lost-server notice.
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientManagerTestSupport.h"
#include "RecordingHandler.h"
#include "UI/UI_Notice.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "net/SocketClient.h"
#include "platform/CommStr.h"

namespace {

using namespace nettest;
using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;

constexpr int kPlaySceneTag = SnakeManager::kPlaySceneTag;

// Whether the payload parses as the same type as `expected` and equals it field for field, presence
// included: a field the client should leave absent must be absent.
::testing::AssertionResult payloadEquals(const ReceivedFrame& frame, const Message& expected) {
    // Creates an empty message of the same concrete type as the expected one, so one helper serves
    // every request type in the tests.
    std::unique_ptr<Message> got(expected.New());
    // Parsing also fails when a required field is missing, so such a payload is reported here and
    // not as a difference.
    if (!got->ParseFromString(frame.payload)) {
        return ::testing::AssertionFailure() << "payload does not parse as " << expected.GetTypeName();
    }
    std::string differences;
    MessageDifferencer differ;
    // The report string has to be set before Compare, which fills it while comparing.
    differ.ReportDifferencesToString(&differences);
    if (!differ.Compare(expected, *got)) {
        return ::testing::AssertionFailure() << expected.GetTypeName() << " differs:\n" << differences;
    }
    return ::testing::AssertionSuccess();
}

using WireTest = ClientManagerTest;

// ---- The room path --------------------------------------------------------------------------------------

struct RoomPathCase {
    const char* name;
    // The room type decides what the room entry carries: a sport room's entry includes the room id
    // and the robots, while the other case sends neither.
    int roomType;
    bool withRoomId;  // the lobby's answer names a room (and its robots)
};

TEST_F(WireTest, RoomPathGoesLobbyThenRoomServerInOrder) {
    const RoomPathCase cases[] = {
        {"endless room", 0, false},
        {"sport room with robots", 2, true},
    };
    for (const RoomPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test, so the session, the robots and the room are reset before
        // each. Otherwise the second case would begin with the connections and the room of the
        // first.
        manager->resetSession();
        manager->getRobots().clear();
        manager->setUserid(31);
        manager->setRoom(-1, c.roomType);
        std::vector<int> roomInits;
        // Records the room ids that arrive over the match connection. The cast gives null for a
        // missing message or another type, which then adds nothing.
        manager->regMsgHandler(3, [&](unsigned short id, Message* message) {
            if (auto* init = dynamic_cast<Snake::RoomInit*>(message)) roomInits.push_back(init->roomid());
        });

        const int lobbyPeer = connectLobby();
        manager->requestEnterRoom(c.roomType);
        ReceivedFrame frame;
        Snake::ReqEnterRoom ask;
        // The request has to arrive at the lobby; the room server is not contacted until the lobby
        // has answered.
        ASSERT_TRUE(nextMessage(lobbyPeer, frame, ask));
        EXPECT_EQ(frame.header.cmdId, 2);
        EXPECT_EQ(frame.header.userId, 31);
        Snake::ReqEnterRoom expectedAsk;
        expectedAsk.set_userid(31);
        expectedAsk.set_roomtype(c.roomType);
        EXPECT_TRUE(payloadEquals(frame, expectedAsk));

        Snake::RspSubServer sub;
        sub.set_ip(kLoopback);
        sub.set_port(room.port());
        // The length of 12 counts the zero byte: 6 for "ticket", 1 for the zero and 5 for "bytes".
        // Without it the string would end at the zero, and the test could not show that the ticket
        // passes through as raw bytes.
        sub.set_data(std::string("ticket\0bytes", 12));
        sub.set_bestid(8);
        sub.set_bestname("Top");
        sub.set_bestdata(12.5f);
        sub.set_bestmess(900);
        if (c.withRoomId) {
            sub.set_roomid(44);
            for (int i = 0; i < 2; ++i) {
                // The robots differ in every field, 100, bot0, 3 and 500 against 101, bot1, 4 and
                // 501, so a mix-up or a change of order shows in the entry.
                Snake::Robot* robot = sub.add_robot();
                robot->set_robotid(100 + i);
                robot->set_nickname("bot" + std::to_string(i));
                robot->set_skinid(3 + i);
                robot->set_vision(500 + i);
            }
        }
        ASSERT_TRUE(sendFrame(lobbyPeer, 45, sub));

        // The client opens the match connection from its handler for the answer, which runs while
        // the test pumps. A plain blocking accept would wait for a connect that has no chance to
        // start.
        const int roomPeer = acceptPumping(room);
        ASSERT_GE(roomPeer, 0) << "the room server's address comes from RspSubServer";
        ReceivedFrame clock, entry;
        ASSERT_TRUE(nextFrame(roomPeer, clock));
        ASSERT_TRUE(nextFrame(roomPeer, entry));
        EXPECT_EQ(clock.header.cmdId, 14);
        Snake::TimeStamp zero;
        // Zero is set explicitly because the comparison includes presence: the request carries a
        // timestamp field of 0 and does not leave it out.
        zero.set_timestamp(0);
        EXPECT_TRUE(payloadEquals(clock, zero));
        EXPECT_EQ(entry.header.cmdId, 46);
        Snake::ReqEnterRoom expectedEntry;
        expectedEntry.set_userid(31);
        expectedEntry.set_roomtype(c.roomType);
        expectedEntry.set_data(std::string("ticket\0bytes", 12));
        // The room id and the robots from the lobby's answer are passed on unchanged for a sport
        // room. The ticket goes out in both cases.
        if (c.roomType == SnakeManager::kSportRoomType) {
            expectedEntry.set_roomid(44);
            *expectedEntry.mutable_robot() = sub.robot();
        }
        EXPECT_TRUE(payloadEquals(entry, expectedEntry));
        EXPECT_TRUE(manager->getRobots().empty()) << "the robots went out with the entry";
        EXPECT_EQ(manager->getBestId(), 8);
        EXPECT_EQ(manager->getBestName(), "Top");
        EXPECT_FLOAT_EQ(manager->getBestData(), 12.5f);
        EXPECT_EQ(manager->getBestMess(), 900);
        // In the endless case the lobby named no room, so the -1 set at the start of the pass is
        // still there.
        EXPECT_EQ(manager->getRoomId(), c.withRoomId ? 44 : -1);

        Snake::RoomInit init;
        init.set_roomid(44);
        init.set_roomtype(c.roomType);
        // The last step of the path: a message from the room server has to reach a handler
        // registered on the same manager as the lobby's messages.
        ASSERT_TRUE(sendFrame(roomPeer, 3, init));
        ASSERT_TRUE(pumpUntil([&] { return !roomInits.empty(); }, 5.0));
        EXPECT_EQ(roomInits, std::vector<int>{44});
    }
}

TEST_F(WireTest, AnotherRspSubServerReplacesTheMatchConnection) {
    const int lobbyPeer = connectLobby();
    LoopbackServer secondRoom;
    // Both answers go over the same lobby connection, the first naming one room server and the
    // second another. Reading the clock request from each shows that a real match connection was
    // opened both times.
    for (LoopbackServer* target : {&room, &secondRoom}) {
        Snake::RspSubServer sub;
        sub.set_ip(kLoopback);
        sub.set_port(target->port());
        ASSERT_TRUE(sendFrame(lobbyPeer, 45, sub));
        const int peer = acceptPumping(*target);
        ASSERT_GE(peer, 0);
        ReceivedFrame clock;
        ASSERT_TRUE(nextFrame(peer, clock));
        EXPECT_EQ(clock.header.cmdId, 14);
    }
    // The first room server sees its connection closed, without a word more.
    EXPECT_EQ(events(SnakeManager::kCloseEvent), 0);
    // Replacing a connection does not count as losing it, so no close event is dispatched, and the
    // socket the manager now holds is the one to the second server.
    EXPECT_EQ(manager->getCombatSocket()->getState(), SocketClient::Connected);
}

// ---- What each request sets ------------------------------------------------------------------------------

struct RequestCase {
    const char* name;
    unsigned short cmdId;
    // Names the connection the request belongs to, true for the match and false for the lobby; the
    // test reads the frame from that peer.
    bool onMatch;
    std::function<void(SnakeManager*)> send;
    std::function<void(Message&)> fill;  // the expected message
    // Returns a new empty message that the caller owns. The type has to match the cast in fill,
    // which is unchecked.
    std::function<Message*()> make;
};

// Hides the concrete type behind one signature, so a single table can hold cases for different
// message types.
template <class T>
std::function<Message*()> maker() {
    return [] { return new T(); };
}

TEST_F(WireTest, EveryRequestCarriesExactlyItsFields) {
    // User id 77, room id 5 and room type 1 all differ, so a request that swaps two of them fails
    // the comparison.
    manager->setUserid(77);
    manager->setRoom(5, 1);
    // Both connections stay open for the whole table, so a request sent over the wrong one leaves
    // the expected peer without its frame. connectMatch has read off the two opening frames, which
    // makes the next match frame the one of the first match case.
    const int lobbyPeer = connectLobby();
    const int matchPeer = connectMatch();

    const RequestCase cases[] = {
        {"ReqEnterRoom", 2, false, [](SnakeManager* m) { m->requestEnterRoom(1); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqEnterRoom&>(m);
             r.set_userid(77);
             r.set_roomtype(1);
         },
         maker<Snake::ReqEnterRoom>()},
        {"ReqControl", 5, true, [](SnakeManager* m) { m->requestControl(1.25f, true); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqControl&>(m);
             r.set_roomid(5);
             r.set_userid(77);
             r.set_radian(1.25f);
             r.set_roomtype(1);
             r.set_acc(true);
         },
         maker<Snake::ReqControl>()},
        {"ReqExitRoom", 12, true, [](SnakeManager* m) { m->requestExitRoom(); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqExitRoom&>(m);
             r.set_userid(77);
             r.set_roomid(5);
             r.set_roomtype(1);
         },
         maker<Snake::ReqExitRoom>()},
        {"TimeStamp", 14, true, [](SnakeManager* m) { m->requestJustTime(); },
         [](Message& m) { static_cast<Snake::TimeStamp&>(m).set_timestamp(0); }, maker<Snake::TimeStamp>()},
        {"ReqRank", 15, false, [](SnakeManager* m) { m->requestRank(50); },
         [](Message& m) { static_cast<Snake::ReqRank&>(m).set_ranknum(50); }, maker<Snake::ReqRank>()},
        {"ReqUserData", 17, false, [](SnakeManager* m) { m->requestUserData(); },
         [](Message& m) { static_cast<Snake::ReqUserData&>(m).set_userid(77); }, maker<Snake::ReqUserData>()},
        {"Player", 19, false, [](SnakeManager* m) { m->regReqAlterUserData("Nick", 1); },
         [](Message& m) {
             auto& r = static_cast<Snake::Player&>(m);
             r.set_userid(77);
             r.set_nickname("Nick");
             // The call passes the sex as the number 1, and the message carries it as a bool.
             r.set_sex(true);
         },
         maker<Snake::Player>()},
        {"ReqBornPoint", 21, true, [](SnakeManager* m) { m->requestBornPoint(10.5f, -3.f); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqBornPoint&>(m);
             r.mutable_point()->set_x(10.5f);
             r.mutable_point()->set_y(-3.f);
             r.set_userid(77);
             r.set_roomid(5);
             r.set_roomtype(1);
         },
         maker<Snake::ReqBornPoint>()},
        {"ReqBuyArticle", 24, false, [](SnakeManager* m) { m->regReqBuyArticle(503); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqBuyArticle&>(m);
             r.set_articleid(503);
             r.set_userid(77);
         },
         maker<Snake::ReqBuyArticle>()},
        {"ReqLogout", 27, false, [](SnakeManager* m) { m->requestLogout(); },
         [](Message& m) { static_cast<Snake::ReqLogout&>(m).set_userid(77); }, maker<Snake::ReqLogout>()},
        {"ReqMailStatus", 30, false, [](SnakeManager* m) { m->regReqMailStatus({4, 9}, {1, 3}); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqMailStatus&>(m);
             r.set_userid(77);
             // Ids and statuses are two parallel lists paired by position: mail 4 gets status 1
             // and mail 9 gets status 3.
             r.add_mailid(4);
             r.add_mailstatus(1);
             r.add_mailid(9);
             r.add_mailstatus(3);
         },
         maker<Snake::ReqMailStatus>()},
        {"ReqInviteFrid", 33, false, [](SnakeManager* m) { m->ReqInviteFrid(12, Snake::ReqInvOut); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqInviteFrid&>(m);
             r.set_userid(77);
             r.set_friendid(12);
             r.set_roomid(5);
             r.set_status(Snake::ReqInvOut);
         },
         maker<Snake::ReqInviteFrid>()},
        {"ReqPortrait", 36, false, [](SnakeManager* m) { m->reqPortrait({3, 4}, {100, 200, 300}); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqPortrait&>(m);
             r.add_userid(3);
             r.add_userid(4);
             // The call passes three creation times for two user ids. The times are cut to the
             // number of ids, so 300 is not sent.
             r.add_createtime(100);
             r.add_createtime(200);
         },
         maker<Snake::ReqPortrait>()},
        {"ReqUseProper", 40, true, [](SnakeManager* m) { m->regReqUseProper(Snake::Prop_Shield); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqUseProper&>(m);
             r.set_userid(77);
             r.set_propertype(Snake::Prop_Shield);
             r.set_roomtype(1);
             r.set_roomid(5);
         },
         maker<Snake::ReqUseProper>()},
        {"ReqVersion", 41, false, [](SnakeManager* m) { m->reqVersion(1001, 3, "desktop", 1, "123456", ""); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqVersion&>(m);
             r.set_apkver(1001);
             r.set_resver(3);
             r.set_channel("desktop");
             r.set_platid(1);
             r.set_imei("123456");
             // An empty value is still sent as a present field here; leaving it out would be
             // reported as a difference.
             r.set_imsi("");
         },
         maker<Snake::ReqVersion>()},
        {"ReqShareAward", 43, false, [](SnakeManager* m) { m->regReqShareAward(); },
         [](Message& m) { static_cast<Snake::ReqShareAward&>(m).set_userid(77); }, maker<Snake::ReqShareAward>()},
        {"re-login ReqPresence", 0, false, [](SnakeManager* m) { m->reConnectPresenceGame(); },
         [](Message& m) {
             auto& r = static_cast<Snake::ReqPresence&>(m);
             r.set_userid(77);
             // A re-login differs from the first login in its action, and it sets no password,
             // which the comparison would report if it were present.
             r.set_action(Snake::ReqPresence::ACT_CONNECT);
             r.set_channel(kChannel);
         },
         maker<Snake::ReqPresence>()},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(manager);
        ReceivedFrame frame;
        ASSERT_TRUE(nextFrame(c.onMatch ? matchPeer : lobbyPeer, frame));
        EXPECT_EQ(frame.header.cmdId, c.cmdId);
        EXPECT_EQ(frame.header.userId, 77);
        // The length in the header covers the whole frame, the header's own bytes as well as the
        // payload.
        EXPECT_EQ(frame.header.length, static_cast<int32_t>(frame.payload.size()) + FrameHeader::kSize);
        std::unique_ptr<Message> expected(c.make());
        c.fill(*expected);
        EXPECT_TRUE(payloadEquals(frame, *expected));
    }
}

TEST_F(WireTest, TheFirstFrameBeforeLoginCarriesUserIdMinusOne) {
    const int lobbyPeer = connectLobby();
    // Nothing has logged in yet, so the header carries the -1 from SetUp. The version request does
    // not need a user id of its own.
    manager->reqVersion(1001, 0, kChannel, 1, "", "");
    ReceivedFrame frame;
    ASSERT_TRUE(nextFrame(lobbyPeer, frame));
    EXPECT_EQ(frame.header.cmdId, 41);
    EXPECT_EQ(frame.header.userId, -1);
}

// ---- Requests that do not go out -----------------------------------------------------------------------

TEST_F(WireTest, RequestsWhileAConnectionIsDownAreDropped) {
    // Neither connection: every request is dropped, none fails loudly.
    manager->setUserid(5);
    // These calls return nothing, so the test can only show that they do no harm; the two direct
    // sends below report the drop with false.
    manager->requestRank(10);
    manager->requestControl(0.5f, false);
    Snake::ReqRank rank;
    rank.set_ranknum(1);
    EXPECT_FALSE(manager->sendRequest(15, rank));
    EXPECT_FALSE(manager->sendCombatRequest(15, rank));

    // While the connect is still under way nothing may be queued either: this server never completes a
    // handshake.
    LoopbackServer hanging(0);
    // With the queue of waiting connections full, a new connect gets no answer and stays under way
    // for as long as the test needs it.
    hanging.fillBacklog();
    ASSERT_TRUE(manager->connectServer(kLoopback, hanging.port()));
    pumpFor(0.1);
    // The send checked next means something only in this state; a connect that had already failed
    // would drop the request for another reason.
    ASSERT_EQ(manager->getSocket()->getState(), SocketClient::Connecting);
    EXPECT_FALSE(manager->sendRequest(15, rank)) << "a connection that is not open yet drops the request";
    manager->requestRank(10);
    // Opens a new connection in place of the hanging one. If the rank request above had been
    // queued, it could turn up here as the first frame with id 15.
    const int lobbyPeer = connectLobby();

    // The lobby is up, the match connection is not: match requests vanish, lobby requests still go out.
    manager->requestControl(0.5f, true);
    manager->requestBornPoint(1.f, 2.f);
    manager->regReqUseProper(1);
    manager->requestJustTime();
    manager->requestExitRoom();
    // Serves as a marker: frames on one connection arrive in the order they were sent, so if this
    // is the first one the lobby reads, nothing sent before it went out there.
    manager->requestUserData();
    ReceivedFrame frame;
    ASSERT_TRUE(nextFrame(lobbyPeer, frame));
    EXPECT_EQ(frame.header.cmdId, 17) << "no match request went to the lobby";
    // The dropped match requests did not open a match connection of their own either.
    EXPECT_EQ(acceptPumping(room, 0.3), -1);
}

TEST_F(WireTest, RequestsThatCannotBeFramedAreRefusedWithALogLine) {
    const int lobbyPeer = connectLobby();
    harness->clearLog();

    struct Refused {
        const char* name;
        std::function<void()> send;
        const char* logText;
    };
    // Each case fails before anything is sent: a missing required field, a text that alone fills
    // the largest frame, lists too short for their ids, and a status that is no invitation status.
    // The matching rule for lists is one-sided, since too many creation times are accepted in the
    // table test above.
    const Refused cases[] = {
        {"lacks a required field",
         [&] { EXPECT_FALSE(manager->sendRequest(15, Snake::ReqRank())); }, "lacks ranknum"},
        {"larger than a frame",
         [&] { manager->reqVersion(1, 1, "c", 1, std::string(FrameHeader::kMaxFrameLength, 'x'), ""); },
         "does not fit"},
        {"mail statuses shorter than the ids", [&] { manager->regReqMailStatus({1, 2, 3}, {1}); },
         "3 mail ids but 1 statuses"},
        {"creation times shorter than the user ids", [&] { manager->reqPortrait({1, 2}, {5}); },
         "2 user ids but 1 creation times"},
        {"no such invitation status", [&] { manager->ReqInviteFrid(3, 9); }, "no invitation status"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case looks for "refused", so a line from the case before would hide a missing one.
        harness->clearLog();
        c.send();
        EXPECT_TRUE(harness->logContains("refused")) << c.name;
        EXPECT_TRUE(harness->logContains(c.logText));
    }
    // Nothing of them reached the server: the next frame is the next good request.
    manager->requestRank(7);
    // Arrival order proves the refusals: had one of the refused requests been sent, even in part,
    // it would be read here ahead of the rank request for 7.
    ReceivedFrame frame;
    ASSERT_TRUE(nextFrame(lobbyPeer, frame));
    EXPECT_EQ(frame.header.cmdId, 15);
    Snake::ReqRank expected;
    expected.set_ranknum(7);
    EXPECT_TRUE(payloadEquals(frame, expected));
}

// ---- Dispatch -------------------------------------------------------------------------------------------

TEST_F(WireTest, AHandlerMayRemoveItselfAndInstallAnotherWhileItRuns) {
    const int lobbyPeer = connectLobby();
    std::vector<std::string> seen;
    // Captured state that would be freed with the handler if the running copy were the table's own.
    auto label = std::make_shared<std::string>("rank handler");
    manager->regMsgHandler(16, [&, label](unsigned short id, Message*) {
        // Removes the table's entry for the handler that is running. The lines after it still use
        // the captured values, so dispatch has to run a copy that outlives the removal.
        manager->unregMsgHandler(16);
        manager->regMsgHandler(18, [&](unsigned short, Message*) { seen.push_back("user data handler"); });
        seen.push_back(*label);
    });
    // Leaves the string owned by the handler alone, so it would be destroyed together with the
    // last copy of the handler.
    label.reset();

    Snake::RespRank rank;
    Snake::RespUserData data;
    data.mutable_player()->set_userid(1);
    data.set_totalmess(0);
    data.set_totalkill(0);
    // One read: both rank answers and the user data answer reach one onHandler.
    ASSERT_TRUE(LoopbackServer::sendAll(lobbyPeer, frameOf(16, rank) + frameOf(16, rank) + frameOf(18, data)));
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 2; }, 5.0));
    // Pumps a little longer, to give a second call of the removed handler the time to show up.
    pumpFor(0.1);
    // The first rank answer runs the handler, which removes itself and installs the one for 18.
    // The second rank answer finds no handler, and the user data answer reaches the one installed
    // moments before.
    EXPECT_EQ(seen, (std::vector<std::string>{"rank handler", "user data handler"}));
    EXPECT_FALSE(manager->hasMsgHandler(16));
}

TEST_F(WireTest, UnknownIdsAndBrokenPayloadsReachNoHandler) {
    const int lobbyPeer = connectLobby();
    int calls = 0;
    // A handler alone is not enough for a message to arrive: id 9 has one here but no message type
    // to decode its payload with, so the handler must not be called.
    manager->regMsgHandler(9, [&](unsigned short, Message*) { ++calls; });
    manager->regMsgHandler(16, [&](unsigned short, Message*) { ++calls; });
    Snake::RespRank rank;
    // Id 9 is not registered; a player without its required user id does not parse.
    ASSERT_TRUE(LoopbackServer::sendAll(lobbyPeer, rawFrame(9, "") + rawFrame(23, std::string("\x12\x01x", 3)) +
                                                       frameOf(16, rank)));
    // The valid rank answer comes last in the same send, so its arrival shows that the two frames
    // before it were passed over and the stream was still read at the right place.
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }, 5.0));
    pumpFor(0.1);
    EXPECT_EQ(calls, 1);
}

// ---- Connection losses ----------------------------------------------------------------------------------

TEST_F(WireTest, LobbyLossReconnectsAndLogsInAgain) {
    struct Case {
        const char* name;
        int sceneTag;
        // The close events expected for one lobby loss. The loss is announced on a lobby screen
        // and kept quiet during play, and the reconnect happens in both cases.
        int closeEvents;
    };
    const Case cases[] = {
        {"on a lobby screen", kMenuSceneTag, 1},
        {"during play", kPlaySceneTag, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->resetSession();
        showScene(c.sceneTag);
        // The counts run on from SetUp over both cases, so each pass compares against the value it
        // began with.
        const int closedBefore = events(SnakeManager::kCloseEvent);
        const int openedBefore = events(SnakeManager::kOpenEvent);
        const int peer = connectLobby();
        // Logs in before the loss and reads that frame off, so the next presence request, on the
        // new connection, is the re-login.
        manager->requestPresenceGame("");
        ReceivedFrame login;
        ASSERT_TRUE(nextFrame(peer, login));
        ASSERT_EQ(login.header.cmdId, 0);

        lobby.closePeer(peer);
        // The reconnect starts from the callback that reports the loss, so the test has to pump
        // while it waits for the new connection.
        const int again = acceptPumping(lobby);
        ASSERT_GE(again, 0) << "the lost lobby connection is opened again at the game server's address";
        Snake::ReqPresence relogin;
        ReceivedFrame frame;
        ASSERT_TRUE(nextMessage(again, frame, relogin));
        EXPECT_EQ(relogin.action(), Snake::ReqPresence::ACT_CONNECT);
        EXPECT_FALSE(relogin.has_password()) << "a re-login carries no credential";
        EXPECT_EQ(events(SnakeManager::kCloseEvent) - closedBefore, c.closeEvents);
        // One open event for the first connect and one for the reconnect.
        EXPECT_EQ(events(SnakeManager::kOpenEvent) - openedBefore, 2);
        EXPECT_EQ(events(SnakeManager::kErrorEvent), 0);
        EXPECT_EQ(manager->getReconnectCount(), 0) << "a successful connect starts the count again";
        EXPECT_TRUE(manager->getWebsocketConnected());
    }
}

TEST_F(WireTest, MatchLossIsReportedOnlyToAPlaySceneAndNotRetried) {
    struct Case {
        const char* name;
        int sceneTag;
        // The reverse of the lobby's rule: losing the match connection is announced in a play
        // scene and nowhere else in these cases.
        int closeEvents;
    };
    const Case cases[] = {
        {"with a play scene", kPlaySceneTag, 1},
        {"without a play scene", kMenuSceneTag, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->resetSession();
        showScene(c.sceneTag);
        const int closedBefore = events(SnakeManager::kCloseEvent);
        const int lobbyPeer = connectLobby();
        const int matchPeer = connectMatch();
        room.closePeer(matchPeer);
        // The manager lets go of the match socket when it handles the loss, so a null socket marks
        // the point from which the events can be checked.
        ASSERT_TRUE(pumpUntil([&] { return manager->getCombatSocket() == nullptr; }, 5.0));
        EXPECT_EQ(events(SnakeManager::kCloseEvent) - closedBefore, c.closeEvents);
        // Waits 0.3 seconds for a connection that must not come; the lobby, by contrast, is
        // reconnected after a loss.
        EXPECT_EQ(acceptPumping(room, 0.3), -1) << "no reconnect to the room server";
        // The lobby is untouched.
        EXPECT_TRUE(manager->getWebsocketConnected());
        // A request that goes through shows that the lobby connection still works, beyond what the
        // flag says.
        manager->requestRank(3);
        ReceivedFrame frame;
        ASSERT_TRUE(nextFrame(lobbyPeer, frame));
        EXPECT_EQ(frame.header.cmdId, 15);
    }
}

TEST_F(WireTest, FiveFailedReconnectsShowOneLostServerNotice) {
    LoopbackServer refusing(LoopbackServer::kRefuseConnections);
    ASSERT_TRUE(refusing.isListening());
    const int peer = connectLobby();
    // Changed after the lobby connection is open, so the first connect succeeds and the attempts
    // after the loss run into the refusing port.
    SnakeManager::setServerEndpoint(kLoopback, refusing.port());
    // A notice already up under the tag is replaced, not doubled.
    engine::Node* stale = engine::Node::create();
    // A plain node that is no UI_Notice, so the checks at the end can tell it from the real notice
    // that takes its place.
    harness->runningScene()->addChild(stale, 0, SnakeManager::kLostServerNoticeTag);
    harness->clearLog();

    lobby.closePeer(peer);
    // The attempts run one after another, each waiting for the one before to be refused, hence the
    // long limit.
    ASSERT_TRUE(pumpUntil([&] { return harness->logContains("connectServer fail"); }, 30.0));
    pumpFor(0.3);
    for (int attempt = 1; attempt <= SnakeManager::kMaxReconnects + 1; ++attempt) {
        EXPECT_EQ(harness->logCount("reconnect " + std::to_string(attempt)), 1u) << attempt;
    }
    // The trailing space makes this match the attempt lines with any number, so the total would
    // show an attempt beyond the ones checked in the loop.
    EXPECT_EQ(harness->logCount("reconnect "), static_cast<size_t>(SnakeManager::kMaxReconnects + 1))
        << "no attempt after the notice";
    EXPECT_EQ(harness->logCount("connectServer fail"), 1u);
    // As many close events as attempt lines: the loss itself and each refused connect give one of
    // both. The last line leads to the notice and not to another connect, or one more event would
    // follow.
    EXPECT_EQ(events(SnakeManager::kCloseEvent), SnakeManager::kMaxReconnects + 1);

    int notices = 0;
    UI_Notice* notice = nullptr;
    for (engine::Node* child : harness->runningScene()->getChildren()) {
        // Counts by tag and not by type, so the plain node would still be counted if it had not
        // been removed. One hit that is also a UI_Notice means it was replaced.
        if (child->getTag() != SnakeManager::kLostServerNoticeTag) continue;
        ++notices;
        notice = dynamic_cast<UI_Notice*>(child);
        EXPECT_EQ(child->getLocalZOrder(), SnakeManager::kLostServerNoticeZOrder);
    }
    EXPECT_EQ(notices, 1);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getTextLabel()->getString(),
              CommStr::getCommStr()->getStr(SnakeManager::kLostServerText, 0));
    EXPECT_FALSE(manager->getWebsocketConnected());
    // After giving up, the manager holds no lobby socket, so nothing is left that could trigger a
    // further attempt.
    EXPECT_EQ(manager->getSocket(), nullptr);
}

TEST_F(WireTest, AReconnectThatCannotStartEndsTheAttempts) {
    const int peer = connectLobby();
    // The name does not resolve, so the connect fails at its start and not later through a
    // callback.
    SnakeManager::setServerEndpoint("no-such-host.invalid", 21000);
    harness->clearLog();
    lobby.closePeer(peer);
    ASSERT_TRUE(pumpUntil([&] { return harness->logContains("reconnect 1"); }, 5.0));
    pumpFor(0.3);
    // The next attempt is triggered by the close event of the one before. A connect that never
    // started dispatches none, so the chain ends at 1.
    EXPECT_EQ(harness->logCount("reconnect "), 1u) << "no event follows a connect that failed at once";
    // The lost-server line belongs to the case where the attempts run out, and that count is not
    // reached here.
    EXPECT_FALSE(harness->logContains("connectServer fail"));
}

}  // namespace
