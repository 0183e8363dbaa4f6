/*
 * Builds worlds emptied of snakes and food for the tests, either standalone or inside a running
 * scene, and fills them with robots or motionless snakes. A running world is found through the
 * scene's play node and can be null, so callers check it first.
 */
#include "MatchFixture.h"

#include "SinglePlayScene.h"
#include "engine/scene/Scene.h"
#include "game/RobotSnake.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace {
constexpr int kPopulation = SingleMap::kPopulation;
constexpr int kParkedBase = -500;
}  // namespace

SingleMap* MatchFixture::makeWorld() {
    SingleMap* world = GameFixture::makeWorld();
    clearSnakes(world);
    clearFood(world);
    return world;
}

SingleMap* MatchFixture::makeRunningWorld() {
    engine::Scene* scene = SinglePlayScene::createScene(SinglePlayScene::kSingleEndless);
    harness->runScene(scene);
    SinglePlayScene* play = nullptr;
    for (engine::Node* child : scene->getChildren())
        if ((play = dynamic_cast<SinglePlayScene*>(child))) break;
    if (!play) return nullptr;
    SingleMap* world = play->getMap();
    // Takes a reference of its own, so the pointer kept in worlds stays valid even if the scene
    // lets go of the map.
    world->retain();
    worlds.push_back(world);
    clearSnakes(world);
    clearFood(world);
    return world;
}

RobotSnake* MatchFixture::addRobot(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass) {
    return static_cast<RobotSnake*>(placeSnake(RobotSnake::create(), world, userId, head, heading, mass, 0, 0));
}

void MatchFixture::fillPopulation(SingleMap* world) {
    int n = 0;
    // Snakes already present count towards the total, so tests add theirs first; fillers get ids
    // -500, -501 and x 2900, 2800.
    while (static_cast<int>(world->getSingleSnake().size()) < kPopulation) {
        SingleSnake* parked = addSnake(world, kParkedBase - n, engine::Vec2(2900.f - 100.f * n, 3000.f), 0.f);
        park(parked);
        ++n;
    }
}

void MatchFixture::park(SingleSnake* snake) { snake->unscheduleUpdate(); }
