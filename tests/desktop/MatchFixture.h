// What the desktop's match tests share: a real single-player scene on the real asset tree, a logged-in
// player, and a way to stop the world's own clockwork and place exactly the snakes a case needs (the
// snakes themselves still move on their own clocks).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "TestValues.h"
#include "engine/scene/Scene.h"
#include "game/ControlBt.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace desktoptest {

class MatchTest : public testsupport::EngineTest {
protected:
    static constexpr int kPlayerId = testsupport::kTestPlayerId;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        EngineTest::SetUp();
        CommStr::removeCommStr();
        SnakeManager::getInstance()->setUserid(kPlayerId);
        SnakeManager::getInstance()->setNickname("Me");
    }
    void TearDown() override {
        SnakeManager::getInstance()->setUserid(-1);
        SnakeManager::getInstance()->setNickname("");
        CommStr::removeCommStr();
        EngineTest::TearDown();
    }

    SinglePlayScene* startMatch(int mode) {
        engine::Scene* scene = SinglePlayScene::createScene(mode);
        scene->setTag(PlayScene::kMatchSceneTag);
        harness->runScene(scene);
        play = scene->getChildrenCount() == 1 ? dynamic_cast<SinglePlayScene*>(scene->getChildren()[0]) : nullptr;
        map = play ? play->getMap() : nullptr;
        control = play ? play->getControlBt() : nullptr;
        return play;
    }

    // Stops the world's own clockwork and takes every snake and food item off the field.
    void quietWorld() {
        map->unscheduleUpdate();
        map->unscheduleAllCallbacks();
        if (SingleFood* food = map->getSingleFood()) {
            food->unscheduleUpdate();
            food->removeAllChildren();
        }
        for (const engine::RefPtr<SingleSnake>& snake : map->getSingleSnake()) snake->removeFromParentAndCleanup(true);
        map->getSingleSnake().clear();
    }

    // A snake with its head at `head`, its body trailing one spacing apart against the heading, its
    // creation invincibility over unless `invincibilityMs` is given.
    SingleSnake* addSnake(int userId, const engine::Vec2& head, float heading, int mass = 60, int invincibilityMs = 0,
                          int skinId = 0) {
        SingleSnake* snake = SingleSnake::create();
        map->addChild(snake, SingleMap::kSnakeZ, userId);
        engine::Vec2 dir = engine::Vec2::forAngle(heading);
        float spacing = static_cast<float>(snake->_getRadiusByMess(mass) * SingleSnake::kSpacingFactor);
        std::vector<engine::Vec2> points;
        for (int i = 0; i < snake->_getLengthByMess(mass); ++i) points.push_back(head - dir * (spacing * i));
        snake->_initSnake("s" + std::to_string(userId), userId, skinId, points, head + dir * 23.f, 0, mass,
                          invincibilityMs, map->getMapPos());
        snake->setTarget(map);
        snake->setRadian(heading);
        map->getSingleSnake().push_back(snake);
        snake->update(0.f);
        return snake;
    }
    SingleSnake* addPlayer(const engine::Vec2& head, float heading) { return addSnake(kPlayerId, head, heading); }

    SinglePlayScene* play = nullptr;
    SingleMap* map = nullptr;
    ControlBt* control = nullptr;
};

}  // namespace desktoptest
