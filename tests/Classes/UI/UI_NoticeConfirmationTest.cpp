// The notice's confirmations: which side yes is on in the quit and purchase questions and what each button
// does, the invitation entering the waiting room before it is accepted, and a notice that lets touches by.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../net/RecordingHandler.h"
#include "LobbyFixture.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Sport_Wait.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Shows a notice over a bare screen in a scene tagged as the menu scene. show() adds it under tag
// 7, so a null getChildByTag(7) in a test means that the notice has closed.
class NoticeTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        scene = engine::Scene::create();
        scene->setTag(kMenuSceneTag);
        screen = engine::Layer::create();
        scene->addChild(screen);
        harness->runScene(scene);
    }
    UI_Notice* show(UI_Notice* notice) {
        screen->addChild(notice, 100, 7);
        harness->step(1, 0.f);
        return notice;
    }
    // The notice's two buttons, left one first.
    static std::vector<engine::MenuItemSprite*> buttons(UI_Notice* notice) {
        // Items are ordered by where they sit, not by the order they were added, so the tests
        // state what a player sees: index 0 is the left button.
        auto items = lobbytest::all<engine::MenuItemSprite>(notice);
        std::sort(items.begin(), items.end(), [](engine::MenuItemSprite* a, engine::MenuItemSprite* b) {
            return a->getPositionX() < b->getPositionX();
        });
        return items;
    }
    engine::Scene* scene = nullptr;
    engine::Layer* screen = nullptr;
};

// Both buttons are tried, each on a notice of its own, since the first answer already closes the
// notice.
TEST_F(NoticeTest, TheQuitConfirmationHasYesOnTheLeft) {
    UI_Notice* notice = UI_Notice::create();
    notice->noticeBack();
    show(notice);
    EXPECT_TRUE(lobbytest::all<engine::LayerColor>(notice).empty()) << "no dimming";
    EXPECT_TRUE(lobbytest::hasText(notice, text(57)));
    std::vector<engine::MenuItemSprite*> items = buttons(notice);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(lobbytest::hasText(items[0], text(111))) << "yes on the left";
    EXPECT_TRUE(lobbytest::hasText(items[1], text(112)));

    tapNode(items[1]);
    EXPECT_EQ(screen->getChildByTag(7), nullptr) << "no closes the question";
    EXPECT_FALSE(harness->director()->isEnded());

    notice = UI_Notice::create();
    notice->noticeBack();
    show(notice);
    tapNode(buttons(notice)[0]);
    EXPECT_TRUE(harness->director()->isEnded()) << "yes ends the game";
}

// The sides are the reverse of the quit question: index 0 is no and index 1 is yes. The counter is
// checked after both taps, so a purchase on no and a doubled purchase on yes would show.
TEST_F(NoticeTest, ThePurchaseConfirmationHasYesOnTheRight) {
    int purchases = 0;
    UI_Notice* notice = UI_Notice::create();
    notice->noticeShopBtInit([&] { ++purchases; });
    show(notice);
    EXPECT_FALSE(lobbytest::all<engine::LayerColor>(notice).empty()) << "dimmed";
    EXPECT_TRUE(lobbytest::hasText(notice, text(110)));
    std::vector<engine::MenuItemSprite*> items = buttons(notice);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(lobbytest::hasText(items[1], text(111))) << "yes on the right";
    tapNode(items[0]);
    EXPECT_EQ(purchases, 0);
    EXPECT_EQ(screen->getChildByTag(7), nullptr);

    notice = UI_Notice::create();
    notice->noticeShopBtInit([&] { ++purchases; });
    show(notice);
    tapNode(buttons(notice)[1]);
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(screen->getChildByTag(7), nullptr);
}

TEST_F(NoticeTest, ANoticeSwallowsTouchesUnlessToldNotTo) {
    int taps = 0;
    engine::MenuItemSprite* below = engine::MenuItemSprite::create(engine::LayerColor::create(
        engine::Color4B(0, 0, 0, 255), 200.f, 200.f), nullptr, [&](engine::Ref*) { ++taps; });
    // The item is 200 x 200 around (640, 360) and so covers 540..740 by 260..460. The notice's box
    // is 48 high about the same centre, so the tap at (560, 300) misses the box but is still on
    // the item. It shows that the notice takes touches outside its box too.
    below->setPosition(640.f, 360.f);
    engine::Menu* menu = engine::Menu::create(below);
    // With the menu moved to the origin, the item's position is a screen position.
    menu->setPosition(engine::Vec2());
    screen->addChild(menu);
    UI_Notice* notice = UI_Notice::create();
    notice->noticeInit(UI_Notice::kPlainText, "busy");
    show(notice);
    EXPECT_TRUE(notice->isSwallowTouches());
    harness->tap(engine::Vec2(640.f, 360.f));
    harness->tap(engine::Vec2(560.f, 300.f));
    EXPECT_EQ(taps, 0);
    // The same point now goes through, which also proves that the item could be hit all along.
    notice->setSwallowTouches(false);
    harness->tap(engine::Vec2(560.f, 300.f));
    EXPECT_EQ(taps, 1);
}

TEST_F(NoticeTest, AcceptingAnInvitationEntersTheWaitingRoomFirst) {
    auto pal = std::make_unique<friendmsg>();
    pal->friendid = 88;
    pal->name = "Pal";
    // The friend list supplies the name put in front of the invitation's sentence; the refusal
    // test uses an id outside the list and gets the sentence alone.
    manager->getFriends().push_back(std::move(pal));
    const int peer = connectLobby();
    // Room 901 is what the acceptance must carry back as its roomid.
    manager->setRoom(901, 2);

    UI_Notice* notice = UI_Notice::create();
    notice->noticeSportWait(88);
    show(notice);
    EXPECT_EQ(notice->getTextLabel()->getString(), "Pal" + text(145));
    std::vector<engine::MenuItemSprite*> items = buttons(notice);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(lobbytest::hasText(items[0], text(111)));
    tapNode(items[0]);

    // The room's list handler is in place by the time the acceptance is on the wire, so a list the server
    // sends right after it is not lost.
    nettest::ReceivedFrame frame;
    Snake::ReqInviteFrid accept;
    ASSERT_TRUE(nextMessage(peer, frame, accept));
    EXPECT_EQ(accept.friendid(), 88);
    EXPECT_EQ(accept.status(), Snake::ReqInvAgree);
    EXPECT_EQ(accept.roomid(), 901);
    Snake::BroadWaitUser wait;
    Snake::Player* player = wait.add_player();
    player->set_userid(88);
    player->set_nickname("Pal");
    // The list goes out as soon as the acceptance has been read, while the old scene is still the
    // running one. If the handler were set up only when the new scene starts, the list would be
    // dropped and the seat check below would fail.
    ASSERT_TRUE(nettest::LoopbackServer::sendAll(peer, nettest::frameOf(6, wait)));
    // Delivered before the new scene is even running.
    nettest::pumpFor(0.3);
    harness->step();
    engine::Scene* running = harness->runningScene();
    EXPECT_EQ(running->getTag(), UI_Notice::kSportSceneTag);
    auto* room = dynamic_cast<UI_Sport_Wait*>(running->getChildren()[0]);
    ASSERT_NE(room, nullptr);
    EXPECT_NE(room->seatOf(88), nullptr) << "the list reached the waiting room";
}

TEST_F(NoticeTest, RefusingAnInvitationSaysSoAndCloses) {
    const int peer = connectLobby();
    UI_Notice* notice = UI_Notice::create();
    notice->noticeSportWait(404040);  // not a friend: the sentence alone
    show(notice);
    EXPECT_EQ(notice->getTextLabel()->getString(), text(145));
    // However short the sentence, the box leaves its two buttons apart.
    std::vector<engine::MenuItemSprite*> items = buttons(notice);
    ASSERT_EQ(items.size(), 2u);
    // The left button must end before the right one begins, and the right one must end inside the
    // box; a box fitted to a short sentence alone could be too narrow for that.
    EXPECT_LT(items[0]->getBoundingBox().maxX(), items[1]->getBoundingBox().minX());
    EXPECT_LE(items[1]->getBoundingBox().maxX(), notice->getBox()->getContentSize().width);
    tapNode(items[1]);
    nettest::ReceivedFrame frame;
    Snake::ReqInviteFrid refuse;
    ASSERT_TRUE(nextMessage(peer, frame, refuse));
    EXPECT_EQ(refuse.status(), Snake::ReqInvRefuse);
    EXPECT_EQ(screen->getChildByTag(7), nullptr);
    harness->step();
    // Refusing answers the server but enters no room, so the scene is unchanged after a frame in
    // which a change would have shown.
    EXPECT_EQ(harness->runningScene(), scene);
}

}  // namespace
