// The bar's avatar, rank and shop buttons: a wait notice and the request, then the screen pushed on the
// server's answer; an answer of another type opens nothing; back on the menu the bar hears answers again.
#include <gtest/gtest.h>

#include <functional>

#include "LobbyFixture.h"
#include "UI/UI_Button.h"
#include "UI/UI_Head.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rank.h"
#include "UI/UI_Shop.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/MenuItemSprite.h"
#include "msg_snakesgame.pb.h"

namespace {

using lobbytest::text;

// Puts the real main menu on the harness as the running scene and hands out its button bar. The
// menu has to be the scene's first child for showBar() to find it.
class BarScreensTest : public lobbytest::LobbyTest {
protected:
    UI_Button* showBar() {
        engine::Scene* scene = UI_MainMenu::createScene();
        scene->setTag(kMenuSceneTag);
        harness->runScene(scene);
        auto* menu = dynamic_cast<UI_MainMenu*>(scene->getChildren()[0]);
        return menu->getButtonBar();
    }
};

// Walks all three buttons over one and the same bar, so each round also depends on the bar having
// recovered from the round before.
TEST_F(BarScreensTest, EachButtonAsksFirstAndOpensItsScreenOnTheAnswer) {
    const int peer = connectLobby();
    manager->setUserid(12);
    UI_Button* bar = showBar();
    engine::Scene* menuScene = harness->runningScene();
    nettest::ReceivedFrame frame;

    struct Case {
        // A pointer to the getter, so the table can name a button before any bar is at hand; it is
        // called as (bar->*c.button)().
        engine::MenuItemSprite* (UI_Button::*button)() const;
        unsigned short request;
        unsigned short answerId;
        int sceneTag;
    };
    // Request and answer ids are not a fixed step apart: rank goes 15 to 16 and head 17 to 18, but
    // shop goes 24 to 23.
    const Case cases[] = {{&UI_Button::getRankItem, 15, 16, UI_Rank::kSceneTag},
                          {&UI_Button::getShopItem, 24, 23, UI_Shop::kSceneTag},
                          {&UI_Button::getHeadButton, 17, 18, UI_Head::kSceneTag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        while (waitReadable(peer, 0.1)) nextFrame(peer, frame);  // the menu's own requests, if any
        tapNode((bar->*c.button)());
        auto* wait = dynamic_cast<UI_Notice*>(bar->getChildByTag(UI_Button::kWaitTag));
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->getTextLabel()->getString(), text(94));
        // The frame is read only after the notice was found, and the socket was drained before the
        // tap, so this is the button's own request.
        ASSERT_TRUE(nextFrame(peer, frame));
        EXPECT_EQ(frame.header.cmdId, c.request);
        if (c.request == 15) {
            Snake::ReqRank rank;
            ASSERT_TRUE(rank.ParseFromString(frame.payload));
            EXPECT_EQ(rank.ranknum(), 50);
        } else if (c.request == 24) {
            Snake::ReqBuyArticle buy;
            ASSERT_TRUE(buy.ParseFromString(frame.payload));
            EXPECT_EQ(buy.articleid(), -1) << "asks only for the player record";
            EXPECT_EQ(buy.userid(), 12);
        }

        // Its type fits none of the three answers, so the bar has to check the message's type and
        // not only the id it came under.
        Snake::TimeStamp wrong;  // another type on the answer's id opens nothing
        wrong.set_timestamp(1);
        manager->dispathMsg(c.answerId, &wrong);
        harness->step();
        EXPECT_EQ(harness->runningScene(), menuScene);
        EXPECT_NE(bar->getChildByTag(UI_Button::kWaitTag), nullptr) << "the wait goes on";

        Snake::RespRank rank;
        Snake::Player player;
        player.set_userid(12);
        Snake::RespUserData data;
        *data.mutable_player() = player;
        data.set_totalmess(0);
        data.set_totalkill(0);
        // The casts give the three message types one common pointer type, which the conditional
        // operator needs.
        google::protobuf::Message* answer = c.answerId == 16 ? static_cast<google::protobuf::Message*>(&rank)
                                            : c.answerId == 23 ? static_cast<google::protobuf::Message*>(&player)
                                                               : static_cast<google::protobuf::Message*>(&data);
        manager->dispathMsg(c.answerId, answer);
        harness->step();
        EXPECT_EQ(bar->getChildByTag(UI_Button::kWaitTag), nullptr);
        EXPECT_EQ(harness->runningScene()->getTag(), c.sceneTag);
        // The handler has to be gone while the screen covers the bar, so that a further answer
        // under this id cannot push a second screen.
        EXPECT_FALSE(manager->hasMsgHandler(c.answerId)) << "the covered bar does not listen";

        // Going back must bring the menu scene itself, not a new one, with the bar's handler
        // registered again.
        harness->director()->popScene();
        harness->step();
        EXPECT_EQ(harness->runningScene(), menuScene);
        EXPECT_TRUE(manager->hasMsgHandler(c.answerId));
    }
}

}  // namespace

namespace {

// Back on each screen asks once whether to quit, however often it is pressed.
TEST_F(BarScreensTest, BackOnTheShopTheBoardAndTheProfileAsksOnce) {
    // These messages are handed to the screens directly, without a server; they live to the end of
    // the test, beyond each screen made from them.
    Snake::Player player;
    player.set_userid(1);
    Snake::RespRank rank;
    Snake::RespUserData data;
    data.mutable_player()->set_userid(1);
    data.set_totalmess(0);
    data.set_totalkill(0);
    UI_Button* bar = showBar();
    // Made one at a time: a scene not yet pushed goes with the frame's autorelease.
    const std::function<engine::Scene*()> makers[] = {[&] { return UI_Shop::createScene(&player, bar); },
                                                      [&] { return UI_Rank::createScene(&rank); },
                                                      [&] { return UI_Head::createScene(&data, bar); }};
    for (const auto& make : makers) {
        engine::Scene* scene = make();
        harness->director()->pushScene(scene);
        harness->step();
        engine::Node* screen = scene->getChildren()[0];
        // Both presses come before the next frame, so the second has to notice the confirmation
        // that the first one just added.
        harness->releaseKey(engine::KeyCode::Back);
        harness->releaseKey(engine::KeyCode::Back);
        int quits = 0;
        // Adds 1 for each child tagged 999; two notices would give 2 and fail.
        for (engine::Node* child : screen->getChildren()) quits += child->getTag() == 999;
        EXPECT_EQ(quits, 1);
        ASSERT_NE(dynamic_cast<UI_Notice*>(screen->getChildByTag(999)), nullptr);
        EXPECT_TRUE(lobbytest::hasText(screen->getChildByTag(999), text(57)));
        harness->director()->popScene();
        harness->step();
    }
}

}  // namespace
