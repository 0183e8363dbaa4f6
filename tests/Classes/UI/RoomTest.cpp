// The mode buttons of the main menu: the single-player modes start at once, the online rooms are asked
// for under a wait notice that swallows touches until the room arrives, sport goes to the waiting room,
// and without a lobby connection nothing is asked for.
#include <gtest/gtest.h>

#include "../net/RecordingHandler.h"
#include "LobbyFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Room.h"
#include "UI/UI_Sport_Wait.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// The tests put up a real main menu, tap the buttons of its room layer, and then check three
// places: the running scene, the room state in the manager, and what reached the loopback servers.
// Scene changes show up after a harness step, so a step comes before the running scene is read.
class RoomTest : public lobbytest::LobbyTest {
protected:
    // Each call builds a new menu and replaces the running scene. A room layer from an earlier
    // call belongs to the old menu and must not be used afterwards.
    UI_Room* showMenu() {
        engine::Scene* scene = UI_MainMenu::createScene();
        scene->setTag(UI_MainMenu::kMenuSceneTag);
        harness->runScene(scene);
        menuScene = scene;
        return dynamic_cast<UI_MainMenu*>(scene->getChildren()[0])->getRoomLayer();
    }
    // The scene of the latest showMenu(), kept to check by pointer that the same menu is still
    // running. It is not owned here.
    engine::Scene* menuScene = nullptr;
};

TEST_F(RoomTest, TheFiveButtonsSitWhereTheirCentresBelong) {
    UI_Room* room = showMenu();
    // The expected centres are worked out for a 1280 x 720 view. The first is (320, 498), the one
    // below it (320, 320), and sport sits between the two rows at (960, 410).
    const float w = 1280.f, h = 720.f;
    struct Case {
        engine::MenuItemSprite* item;
        engine::Vec2 centre;
    };
    const Case cases[] = {{room->getSingleEndlessItem(), {w / 4, h / 2 + 138}},
                          {room->getSingleLimitItem(), {w / 2, h / 2 + 138}},
                          {room->getEndlessItem(), {w / 4, h / 2 - 40}},
                          {room->getLimitItem(), {w / 2, h / 2 - 40}},
                          {room->getSportItem(), {3 * w / 4, h / 2 + 50}}};
    for (const Case& c : cases) {
        // The middle of the bounding box is compared, not the position, so the result does not
        // depend on the anchor point.
        const engine::Rect box = c.item->getBoundingBox();
        EXPECT_GT(box.size.width, 100.f) << "the picture, not a stand-in";
        EXPECT_FLOAT_EQ(box.midX(), c.centre.x);
        EXPECT_FLOAT_EQ(box.midY(), c.centre.y);
    }
    // No two buttons overlap.
    for (const Case& a : cases)
        for (const Case& b : cases)
            if (a.item != b.item) {
                const engine::Rect ra = a.item->getBoundingBox(), rb = b.item->getBoundingBox();
                // Two boxes are apart when one ends before the other begins on either axis; edges
                // that just touch are allowed. The upper and lower rows are 498 - 320 = 178 px
                // apart, so buttons no taller than that pass on the vertical test.
                const bool apart = ra.maxX() <= rb.minX() || rb.maxX() <= ra.minX() || ra.maxY() <= rb.minY() ||
                                   rb.maxY() <= ra.minY();
                EXPECT_TRUE(apart);
            }
}

TEST_F(RoomTest, AnOnlineRoomIsAskedForOnceUnderTheWaitNotice) {
    struct Case {
        const char* name;
        // A pointer to the getter, not an item, because each pass opens a new menu with new
        // buttons.
        engine::MenuItemSprite* (UI_Room::*button)() const;
        int roomType;
    };
    const Case cases[] = {{"endless", &UI_Room::getEndlessItem, 0}, {"time-limited", &UI_Room::getLimitItem, 1}};
    // Connected once, ahead of the loop: the second pass reads its request from the same peer, so
    // the lobby connection has to outlive the change of menu.
    const int peer = connectLobby();
    manager->setUserid(808);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_Room* room = showMenu();
        tapNode((room->*c.button)());
        engine::Node* wait = room->getChildByTag(UI_Room::kWaitNoticeTag);
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->getLocalZOrder(), UI_Room::kWaitNoticeZ);
        EXPECT_TRUE(lobbytest::hasText(wait, text(56)));
        // The id is cleared when the room is asked for. In the second pass the manager still held
        // 42 from the first, so a stale id would show here. The type, in contrast, is set at once,
        // before any answer.
        EXPECT_EQ(manager->getRoomId(), -1);
        EXPECT_EQ(manager->getRoomType(), c.roomType);
        nettest::ReceivedFrame frame;
        Snake::ReqEnterRoom enter;
        ASSERT_TRUE(nextMessage(peer, frame, enter));
        EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqEnterRoom);
        EXPECT_EQ(enter.userid(), 808);
        EXPECT_EQ(enter.roomtype(), c.roomType);

        // A second press lands on the notice, which swallows it.
        tapNode((room->*c.button)());
        // Without the notice this tap would start a single-player match and replace the menu. The
        // step gives such a change time to appear.
        tapNode(room->getSingleEndlessItem());
        harness->step();
        EXPECT_EQ(harness->runningScene(), menuScene);
        EXPECT_FALSE(waitReadable(peer, 0.3)) << "no second request";

        // The room arrives: the notice goes and the room is remembered.
        Snake::RoomInit init;
        init.set_roomid(42);
        init.set_roomtype(c.roomType);
        // Handed straight to the manager without going through the socket, so the handler has
        // finished when the call returns and no step is needed before the checks.
        manager->dispathMsg(UI_Room::kRoomInitId, &init);
        EXPECT_EQ(room->getChildByTag(UI_Room::kWaitNoticeTag), nullptr);
        EXPECT_EQ(manager->getRoomId(), 42);
    }
}

// Follows the whole path: the lobby is asked for a room, its answer names a second server, the
// client connects there and asks to enter, and the RoomInit from that server starts the match.
TEST_F(RoomTest, FromTheMenuIntoAnEndlessRoomOnLoopbackServersAndBack) {
    // The bench's lobby and room servers play the game server's part of the room path.
    const int lobbyPeer = connectLobby();
    manager->setUserid(64);
    UI_Room* layer = showMenu();
    tapNode(layer->getEndlessItem());
    nettest::ReceivedFrame frame;
    Snake::ReqEnterRoom ask;
    ASSERT_TRUE(nextMessage(lobbyPeer, frame, ask));
    EXPECT_EQ(ask.roomtype(), 0);

    Snake::RspSubServer sub;
    // Address and port point at the fixture's own room server, so the client's second connection
    // also stays on this machine.
    sub.set_ip(kLoopback);
    sub.set_port(room.port());
    ASSERT_TRUE(nettest::LoopbackServer::sendAll(lobbyPeer, nettest::frameOf(SnakeManager::CmdRspSubServer, sub)));
    const int roomPeer = acceptPumping(room);
    ASSERT_GE(roomPeer, 0) << "the client went on to the room server";
    nettest::ReceivedFrame clock, entry;
    // The frame that comes first on the new connection has to be read off before the entry
    // request. Its content is not checked here.
    ASSERT_TRUE(nextFrame(roomPeer, clock));
    ASSERT_TRUE(nextFrame(roomPeer, entry));
    EXPECT_EQ(entry.header.cmdId, SnakeManager::CmdReqSubSrvEnterRoom);

    Snake::RoomInit init;
    init.set_roomid(5150);
    init.set_roomtype(0);
    ASSERT_TRUE(nettest::LoopbackServer::sendAll(roomPeer, nettest::frameOf(UI_Room::kRoomInitId, init)));
    // The RoomInit travels over a real socket, so the test waits for its effect, up to 5 seconds,
    // and not for a fixed number of frames.
    ASSERT_TRUE(nettest::pumpUntil([&] { return layer->getChildByTag(UI_Room::kWaitNoticeTag) == nullptr; }, 5.0))
        << "the room took the wait down";
    EXPECT_EQ(manager->getRoomId(), 5150);
    EXPECT_EQ(manager->getRoomType(), 0);
    // The match is built from the room and asks where the player's snake is to be born.
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag);
    nettest::ReceivedFrame born;
    ASSERT_TRUE(nextFrame(roomPeer, born));
    EXPECT_EQ(born.header.cmdId, SnakeManager::CmdReqBornPoint);

    // Back to a new main menu: the room connection is closed.
    engine::Scene* menu = UI_MainMenu::createScene();
    menu->setTag(UI_MainMenu::kMenuSceneTag);
    harness->runScene(menu);
    EXPECT_EQ(nettest::LoopbackServer::readUpTo(roomPeer, 1, 2.0), "");
}

TEST_F(RoomTest, WithoutALobbyConnectionNothingIsAskedForAndTheMenuStaysUsable) {
    // connectLobby() is deliberately absent, so a tap has to end in the offline notice and not in
    // a wait that nothing could end.
    UI_Room* room = showMenu();
    for (engine::MenuItemSprite* button : {room->getEndlessItem(), room->getLimitItem(), room->getSportItem()}) {
        tapNode(button);
        harness->step();
        EXPECT_EQ(harness->runningScene(), menuScene);
        EXPECT_EQ(room->getChildByTag(UI_Room::kWaitNoticeTag), nullptr);
        engine::Node* offline = room->getChildByTag(UI_Room::kOfflineNoticeTag);
        ASSERT_NE(offline, nullptr);
        EXPECT_TRUE(lobbytest::hasText(offline, text(89)));
        // The offline notice must be gone after 1.1 seconds. That also leaves the layer clear, so
        // the next button's notice is a new one.
        harness->advance(1.1f);
        EXPECT_EQ(room->getChildByTag(UI_Room::kOfflineNoticeTag), nullptr) << "gone by itself";
    }
    // The result -1 means that no client tried to connect, so a tap does not open a lobby
    // connection by itself.
    EXPECT_EQ(lobby.acceptOne(0.1), -1);
}

TEST_F(RoomTest, AWrongOrMissingRoomInitIsIgnored) {
    connectLobby();
    UI_Room* room = showMenu();
    tapNode(room->getEndlessItem());
    // A message of another type under the right id, followed by null. The handler has to check the
    // type before it reads the message; the notice staying up shows that neither was taken for a
    // room.
    Snake::BroadFood other;
    manager->dispathMsg(UI_Room::kRoomInitId, &other);
    manager->dispathMsg(UI_Room::kRoomInitId, nullptr);
    EXPECT_NE(room->getChildByTag(UI_Room::kWaitNoticeTag), nullptr);
}

TEST_F(RoomTest, AWaitLeftUpWhileTheRulesCoveredTheMenuIsTakenDown) {
    connectLobby();
    UI_Room* room = showMenu();
    tapNode(room->getEndlessItem());
    ASSERT_NE(room->getChildByTag(UI_Room::kWaitNoticeTag), nullptr);
    // The bar lies above the room layer and its notice: the rules can be opened while waiting.
    auto* menu = dynamic_cast<UI_MainMenu*>(menuScene->getChildren()[0]);
    tapNode(menu->getButtonBar()->getRuleItem());
    harness->step();
    ASSERT_NE(harness->runningScene(), menuScene);
    // The handler goes away while another scene covers the menu, so a RoomInit arriving then would
    // be missed and the notice would block the buttons for good. That is why returning to the menu
    // removes it.
    EXPECT_FALSE(manager->hasMsgHandler(UI_Room::kRoomInitId)) << "a room now would not be heard";
    // Popping brings back the same menu scene, not a new one, so the room pointer taken earlier is
    // still good.
    harness->director()->popScene();
    harness->step();
    EXPECT_EQ(harness->runningScene(), menuScene);
    EXPECT_EQ(room->getChildByTag(UI_Room::kWaitNoticeTag), nullptr);
    tapNode(room->getSingleEndlessItem());
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag) << "the modes answer again";
}

TEST_F(RoomTest, ARoomInitAfterTheMenuWasLeftIsNotHandledHere) {
    UI_Room* room = showMenu();
    // The handler is tied to the menu being on screen: present now, and gone once the match has
    // replaced it, so a late RoomInit cannot reach a layer that has been left.
    EXPECT_TRUE(manager->hasMsgHandler(UI_Room::kRoomInitId));
    tapNode(room->getSingleEndlessItem());
    harness->step();
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag);
    EXPECT_FALSE(manager->hasMsgHandler(UI_Room::kRoomInitId));
}

TEST_F(RoomTest, SportAsksForASportRoomAndOpensTheWaitingRoom) {
    const int peer = connectLobby();
    UI_Room* room = showMenu();
    tapNode(room->getSportItem());
    // Sport clears the room id and sends its request like the other online modes, with type 2, but
    // then changes to a scene of its own instead of putting a notice over the menu.
    EXPECT_EQ(manager->getRoomId(), -1);
    EXPECT_EQ(manager->getRoomType(), 2);
    nettest::ReceivedFrame frame;
    Snake::ReqEnterRoom enter;
    ASSERT_TRUE(nextMessage(peer, frame, enter));
    EXPECT_EQ(enter.roomtype(), 2);
    harness->step();
    engine::Scene* next = harness->runningScene();
    EXPECT_EQ(next->getTag(), UI_Room::kSportSceneTag);
    ASSERT_EQ(next->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<UI_Sport_Wait*>(next->getChildren()[0]), nullptr);
}

TEST_F(RoomTest, BothSinglePlayerButtonsWorkWithoutAServer) {
    struct Case {
        engine::MenuItemSprite* (UI_Room::*button)() const;
        int roomType;
    };
    const Case cases[] = {{&UI_Room::getSingleEndlessItem, SinglePlayScene::kSingleEndless},
                          {&UI_Room::getSingleLimitItem, SinglePlayScene::kSingleTimed}};
    for (const Case& c : cases) {
        // The match started in the previous pass replaced the menu, so each button needs a fresh
        // one.
        UI_Room* room = showMenu();
        tapNode((room->*c.button)());
        harness->step();
        auto* play = dynamic_cast<SinglePlayScene*>(harness->runningScene()->getChildren()[0]);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMatchSceneTag);
    }
    EXPECT_EQ(lobby.acceptOne(0.1), -1) << "no network traffic";
}

}  // namespace
