// The --autoplay pilot, driven through a real single-player scene: it looks at the world, queues touches
// like a thumb, and the control layer reads them. Most cases stop the world first (no robot spawns, no
// robot brain, no food refill) and place exactly the snakes they need, so that what the pilot sees is known;
// the snakes themselves still move on their own clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AutoPilot.h"
#include "EngineHarness.h"
#include "MatchFixture.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "TestValues.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/ControlBt.h"
#include "game/GameOverLayer.h"
#include "game/GameValues.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "game/foodLayer.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace {

using engine::Vec2;

constexpr float kPi = game::kPiF;

class AutoPilotTest : public desktoptest::MatchTest {
protected:
    void TearDown() override {
        pilot.stop();
        MatchTest::TearDown();
    }

    // Gives the player a power-up as eating one does: the snake holds it and its button counts it.
    void hold(SingleSnake* player, int foodCode, int count = 1) {
        for (int i = 0; i < count; ++i) {
            player->addProper(foodCode);
            control->addProper(foodCode);
        }
    }

    // The pilot looks on one frame and the control layer reads the finger on the next.
    void pilotFrames(int frames = 2) {
        pilot.start();
        harness->step(frames);
    }
    int rocketsOf(int userId) {
        int count = 0;
        for (int tag : map->getBulletId()) {
            engine::Node* rocket = map->getChildByTag(tag);
            if (rocket && foodLayer::foodValue(rocket) == userId) ++count;
        }
        return count;
    }
    static GameOverLayer* panelOf(SinglePlayScene* scene) {
        for (engine::Node* child : scene->getChildren())
            if (auto* panel = dynamic_cast<GameOverLayer*>(child)) return panel;
        return nullptr;
    }

    desktop::AutoPilot pilot;
};

TEST_F(AutoPilotTest, AWallStraightAheadTurnsTheJoystickAway) {
    const float edge = SingleMap::kFieldSize;
    struct Case {
        const char* wall;
        Vec2 head;
        float heading;
        Vec2 outward;  // from the field toward the wall
        int settings;  // "settingData": 1 puts the joystick on the right
    };
    const Case cases[] = {
        {"east", Vec2(edge - 150, 1600), 0.f, Vec2(1, 0), 0},
        {"west", Vec2(150, 1600), kPi, Vec2(-1, 0), 0},
        {"north", Vec2(1600, edge - 150), kPi / 2, Vec2(0, 1), 0},
        {"south", Vec2(1600, 150), -kPi / 2, Vec2(0, -1), 0},
        {"north-east corner", Vec2(edge - 200, edge - 200), kPi / 4, Vec2(0.7071f, 0.7071f), 0},
        {"west, joystick on the right", Vec2(150, 1600), kPi, Vec2(-1, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        engine::KeyValueStore::getInstance()->setIntegerForKey("settingData", c.settings);
        ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
        ASSERT_EQ(control->getControlSide(), c.settings);
        quietWorld();
        SingleSnake* player = addPlayer(c.head, c.heading);
        // Before the pilot touches anything the joystick still points where the snake was going.
        control->setdir(c.outward.x, c.outward.y);
        pilotFrames();
        ASSERT_EQ(map->getPlayerSnake(), player);
        const Vec2 steer = Vec2::forAngle(control->getradian());
        EXPECT_LT(steer.dot(c.outward), 0.f) << "joystick angle " << control->getradian();
        // The knob sits where the finger holds it, off the centre in the same direction.
        const Vec2 knob = control->getKnob()->getPosition() - control->getJoystick()->getPosition();
        EXPECT_GT(knob.length(), control->getJoystickRadius() / 2);
        EXPECT_LT(knob.dot(c.outward), 0.f);
        pilot.stop();
    }
}

TEST_F(AutoPilotTest, ABodyAcrossThePathIsAvoided) {
    // The player runs east in open field; a long snake lies north-south 120 units ahead, its head close by
    // (so it already counts as company and the pilot has nowhere else it wants to go).
    const Vec2 head(1600, 1600);
    struct Case {
        const char* name;
        bool blocker;
    };
    for (const Case& c : {Case{"open field", false}, Case{"body ahead", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
        quietWorld();
        addPlayer(head, 0.f);
        if (c.blocker) {
            SingleSnake* wall = addSnake(-1001, head + Vec2(120, 200), kPi / 2, 600);
            ASSERT_LT(wall->getBody().back()->getPosition().y, head.y - 400) << "the body must cross the path";
        }
        pilotFrames();
        const float angle = control->getradian();
        if (!c.blocker) {
            EXPECT_NEAR(angle, 0.f, 0.05f) << "nothing in the way: straight on";
        } else {
            // Any heading that keeps east enough reaches the body within the look-ahead.
            EXPECT_LT(std::cos(angle), 0.5f) << "joystick angle " << angle;
        }
        pilot.stop();
    }
}

TEST_F(AutoPilotTest, AHeldRocketIsFiredOnlyAtASnakeItWouldHit) {
    const Vec2 head(1600, 1600);
    struct Case {
        const char* name;
        bool rocketHeld;
        Vec2 target;  // the other snake's head, from the player's
        float targetHeading;
        int invincibilityMs;
        bool fired;
    };
    const Case cases[] = {
        {"straight ahead, coming closer", true, Vec2(400, 0), kPi, 0, true},
        {"straight ahead, running away", true, Vec2(300, 0), 0.f, 0, true},
        {"no rocket held", false, Vec2(400, 0), kPi, 0, false},
        {"off to the side", true, Vec2(0, 400), kPi / 2, 0, false},
        {"still invincible", true, Vec2(400, 0), kPi, 3000, false},
        // 650 ahead but crossing: by the time the rocket gets there the head is 200 units up.
        {"far ahead, crossing the line", true, Vec2(650, 0), kPi / 2, 0, false},
        // Off the line now, but it runs into the rocket's way: the rocket passes x = 400 as it arrives.
        {"off the line, running into it", true, Vec2(400, 133), -kPi / 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
        quietWorld();
        SingleSnake* player = addPlayer(head, 0.f);
        addSnake(-1001, head + c.target, c.targetHeading, 60, c.invincibilityMs);
        if (c.rocketHeld) hold(player, foodLayer::kBulletCode);
        // One frame to look and tap, one for the tap to reach the button.
        pilotFrames(3);
        EXPECT_EQ(rocketsOf(kPlayerId), c.fired ? 1 : 0);
        EXPECT_EQ(player->getBulletNum(), c.rocketHeld && !c.fired ? 1 : 0);
        pilot.stop();
    }
}

TEST_F(AutoPilotTest, OneRocketAtATime) {
    const Vec2 head(1600, 1600);
    ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
    quietWorld();
    SingleSnake* player = addPlayer(head, 0.f);
    addSnake(-1001, head + Vec2(500, 0), kPi);
    hold(player, foodLayer::kBulletCode, 3);
    pilotFrames(6);
    EXPECT_EQ(rocketsOf(kPlayerId), 1);
    EXPECT_EQ(player->getBulletNum(), 2);
    EXPECT_EQ(control->getPropertyBt(2).count, 2);
}

TEST_F(AutoPilotTest, AShieldIsRaisedOnlyWhenNothingIsClear) {
    // Running at the east wall: turning back is still clear, until bodies close the sides and the way back.
    const Vec2 head(SingleMap::kFieldSize - 200, 1600);
    struct Case {
        const char* name;
        Vec2 start;
        bool boxedIn;
        bool raised;
    };
    const Case cases[] = {
        {"open field", Vec2(1600, 1600), false, false},
        {"wall ahead only", head, false, false},
        {"boxed in", head, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(startMatch(SinglePlayScene::kSingleEndless), nullptr);
        quietWorld();
        SingleSnake* player = addPlayer(c.start, 0.f);
        if (c.boxedIn) {
            // Two bodies 70 units either side, their heads far to the west and running on west; a third
            // body across the way back, its head far to the south and running on south.
            addSnake(-1001, Vec2(1950, head.y + 70), kPi, 600);
            addSnake(-1002, Vec2(1950, head.y - 70), kPi, 600);
            addSnake(-1003, Vec2(head.x - 80, head.y - 600), -kPi / 2, 600);
        }
        hold(player, foodLayer::kShieldCode);
        pilotFrames(3);
        EXPECT_EQ(player->getShield(), c.raised);
        EXPECT_EQ(player->getShieldNum(), c.raised ? 0 : 1);
        pilot.stop();
    }
}

TEST_F(AutoPilotTest, ReplaysAnEndlessMatchButLeavesATimedRoundsPanel) {
    struct Case {
        int mode;
        bool replays;
    };
    for (const Case& c : {Case{SinglePlayScene::kSingleEndless, true}, Case{SinglePlayScene::kSingleTimed, false}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_NE(startMatch(c.mode), nullptr);
        engine::Scene* first = harness->runningScene();
        pilot.start();
        harness->step(3);
        int index = -1;
        const auto& snakes = map->getSingleSnake();
        for (size_t i = 0; i < snakes.size(); ++i)
            if (snakes[i]->getUserId() == kPlayerId) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        map->snakeDie(index);
        harness->advance(1.f);  // the world's die wait
        ASSERT_EQ(harness->runningScene(), first);
        GameOverLayer* panel = panelOf(play);
        ASSERT_NE(panel, nullptr);

        // The pilot lets the panel show for a moment, well within its first second.
        harness->advance(0.9f);
        if (!c.replays) {
            EXPECT_EQ(harness->runningScene(), first);
            EXPECT_EQ(panelOf(play), panel);
            pilot.stop();
            continue;
        }
        engine::Scene* next = harness->runningScene();
        ASSERT_NE(next, first);
        EXPECT_EQ(next->getTag(), PlayScene::kMatchSceneTag);
        ASSERT_EQ(next->getChildrenCount(), 1u);
        auto* again = dynamic_cast<SinglePlayScene*>(next->getChildren()[0]);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getMap()->getRoomType(), c.mode);
        // The new match gets a fresh finger: its joystick is held off the centre.
        harness->step(3);
        ControlBt* fresh = again->getControlBt();
        const Vec2 knob = fresh->getKnob()->getPosition() - fresh->getJoystick()->getPosition();
        EXPECT_GT(knob.length(), fresh->getJoystickRadius() / 2);
        pilot.stop();
    }
}

}  // namespace
