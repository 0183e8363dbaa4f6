// The game-over panel: the percentage rule, the auto-return on the sixth tick, replay of a single-player
// mode and the sport rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItem.h"
#include "game/GameOverLayer.h"
#include "game/PlayRank.h"
#include "game/SingleMap.h"

namespace {

// Covers the panel as a plain rule and as a node in a running scene. The percentage table calls
// the static percentText directly, while the fixture's tests build a panel, let showPanel run it
// in a match-tagged scene or layer it over a touch listener, and then move time or touches through
// the harness. Results are read back from the labels, the digit strip and the running scene.
// showPanel stores its scene in matchScene, so a test can tell that the panel has left by
// comparing the running scene with it; that change shows only after a further step.
TEST(GameOverPercent, ClampsBetween33And99) {
    struct Case { int mass, best; const char* text; };
    const Case cases[] = {
        {500, 2000, "33%"},  {1500, 2000, "75%"}, {2000, 2000, "99%"}, {2500, 2000, "99%"},
        {1234, 0, "99%"},    {0, 0, "99%"},       {659, 2000, "33%"},  {660, 2000, "33%"},
        {680, 2000, "34%"},  {1999, 2000, "99%"}, {60, 2000, "33%"},
    };
    // The share is mass * 100 / best, cut to a whole number and held between 33 and 99: 680 of
    // 2000 gives 34, 659 gives 32.95 and is lifted to 33, 1999 gives 99.95 and stays 99. With a
    // best mass of 0 there is nothing to divide by, and the answer is 99% even for mass 0.
    for (const Case& c : cases) EXPECT_EQ(GameOverLayer::percentText(c.mass, c.best), c.text) << c.mass << "/" << c.best;
}

class GameOverTest : public hudtest::HudTest {
protected:
    // A match scene (tag 2) holding only the panel, as the world's die-wait step leaves it.
    GameOverLayer* showPanel(GameOverLayer* panel) {
        engine::Scene* scene = engine::Scene::create();
        scene->setTag(PlayScene::kMatchSceneTag);
        scene->addChild(panel, 1000);
        harness->runScene(scene);
        matchScene = scene;
        return panel;
    }
    int digitShown(GameOverLayer* panel) const {
        // Cell 0 of the strip is not a digit, so digit n sits in cell n + 1: an origin at six
        // digit widths reads as 5.
        return static_cast<int>(panel->getCountdownDigit()->getTextureRect().origin.x / PlayRank::kDigitWidth) - 1;
    }
    engine::Scene* matchScene = nullptr;
};

TEST_F(GameOverTest, ShowsTheResultTexts) {
    GameOverLayer* panel = showPanel(GameOverLayer::create(4, 1500, 3, 2000));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getPanel(), nullptr);
    EXPECT_EQ(panel->getPanel()->getTag(), GameOverLayer::kPanelTag);
    auto* percent = dynamic_cast<engine::Label*>(panel->getPercentLabel());
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->getString(), "75%");

    std::vector<std::string> texts;
    for (engine::Node* child : panel->getPanel()->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    }
    for (const char* expected : {"text 31", "1500", "text 32", "3", "text 33", "75%", "text 34"}) {
        // Each text is searched for anywhere among the labels, so the order of the panel's
        // children does not matter. The "text n" captions come from the fixture's numbered strings
        // file.
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
    // Share, back and replay.
    ASSERT_NE(panel->getMenu(), nullptr);
    EXPECT_EQ(panel->getMenu()->getChildrenCount(), 3u);
}

TEST_F(GameOverTest, LeavesForTheMenuOnTheSixthTick) {
    GameOverLayer* panel = showPanel(GameOverLayer::create(3, 500, 0, 2000));
    EXPECT_EQ(digitShown(panel), 5);
    for (int tick = 1; tick <= 5; ++tick) {
        harness->advance(1.0f);
        // The match must still be running on every one of these ticks, including the fifth, where
        // the digit already reads 0.
        ASSERT_EQ(harness->runningScene(), matchScene) << tick;
        EXPECT_EQ(panel->getTickCount(), tick);
        EXPECT_EQ(digitShown(panel), 5 - tick);
    }
    harness->advance(1.0f);
    harness->step();  // the scene change is applied at the start of the next frame
    ASSERT_NE(harness->runningScene(), matchScene);
    EXPECT_EQ(harness->runningScene()->getTag(), PlayScene::kMenuSceneTag);
}

TEST_F(GameOverTest, SwallowsTouchesBeneathIt) {
    int reached = 0;
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Layer* match = engine::Layer::create();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&reached](engine::Touch*, engine::Event*) { ++reached; return true; };
    // With scene graph priority the node drawn on top is asked first, so a panel at 1000 gets a
    // touch before this layer at 50.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, match);
    scene->addChild(match, 50);
    harness->runScene(scene);
    harness->tap(engine::Vec2(200, 200));
    // The first tap proves that the listener works at all; without it an unchanged count after the
    // second tap would mean nothing.
    ASSERT_EQ(reached, 1);

    scene->addChild(GameOverLayer::create(3, 500, 0, 2000), 1000);
    harness->step();
    harness->tap(engine::Vec2(200, 200));
    EXPECT_EQ(reached, 1);
}

TEST_F(GameOverTest, ReplayStartsTheSameSingleModeWithoutTheNetwork) {
    for (int mode : {3, 4}) {
        GameOverLayer* panel = showPanel(GameOverLayer::create(mode, 900, 1, 2000));
        // Read before the replay, because the later comparison needs the value the client state
        // held while the panel was still up.
        const int roomId = SnakeManager::getInstance()->getRoomId();
        // Called directly, without a sender, in place of a tap on the menu item.
        panel->reStart(nullptr);
        harness->step();
        engine::Scene* next = harness->runningScene();
        ASSERT_NE(next, matchScene) << mode;
        EXPECT_EQ(next->getTag(), PlayScene::kMatchSceneTag);
        ASSERT_EQ(next->getChildrenCount(), 1u);
        auto* single = dynamic_cast<SinglePlayScene*>(next->getChildren()[0]);
        ASSERT_NE(single, nullptr) << mode;
        ASSERT_NE(single->getMap(), nullptr);
        EXPECT_EQ(single->getMap()->getRoomType(), mode);
        // Nothing of the online path ran: no room left or entered, no handler waiting.
        EXPECT_EQ(SnakeManager::getInstance()->getRoomId(), roomId);
        EXPECT_FALSE(harness->logContains("connect"));
    }
}

TEST_F(GameOverTest, SportPanelListsEveryParticipant) {
    std::vector<snakeRank> records;
    for (int i = 0; i < 12; ++i)
        records.push_back({i == 4 ? kPlayerId : i + 1, "p" + std::to_string(i + 1), 1000 - i, i >= 10 ? 1 : 0});
    // The pointers are taken only once records is complete, since a push_back that reallocates
    // would leave earlier ones dangling.
    std::vector<snakeRank*> list;
    for (snakeRank& entry : records) list.push_back(&entry);
    GameOverLayer* panel = showPanel(GameOverLayer::create(2, list));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getMenu(), nullptr);
    EXPECT_EQ(panel->getMenu()->getChildrenCount(), 2u);  // no replay in sport matches

    int names = 0;
    int gone = 0;
    engine::Color3B ownColor;
    for (engine::Node* child : panel->getPanel()->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (!label) continue;
        const std::string& text = label->getString();
        if (text.size() > 1 && text[0] == 'p') ++names;
        // Index 4 carries the player's id and the name "p5", so this label's colour is the
        // player's highlight. The two entries flagged as gone, indices 10 and 11, show "text 140"
        // instead of a mass.
        if (text == "p5") ownColor = label->getColor();
        if (text == "text 140") ++gone;
    }
    EXPECT_EQ(names, 12);
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(ownColor, engine::Color3B(255, 0, 0));
    // The list given to the panel points into records, so the panel's scene is replaced before
    // that vector goes out of scope.
    harness->runScene(engine::Scene::create());
    harness->step();
}

}  // namespace
