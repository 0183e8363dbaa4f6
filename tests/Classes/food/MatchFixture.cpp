#include "MatchFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "CommStr.h"
#include "RobotSnake.h"
#include "SingleFood.h"
#include "SingleMap.h"
#include "SinglePlayScene.h"
#include "SingleSnake.h"
#include "SnakeManager.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Skins 0..20 whose two food kinds are (id mod 12, id + 1 mod 12); one trail effect.
std::string skinCatalogue() {
    std::ostringstream json;
    json << R"({"plist": "", "shopplist": "", "skins": [)";
    for (int id = 0; id <= 20; ++id) {
        if (id) json << ",";
        json << R"({"id": )" << id << R"(, "head": "h", "body": ["b0", "b1"], "tail": ["t0", "t1"], "food": [)"
             << id % 12 << ", " << (id + 1) % 12 << R"(], "price": 0, "name": "s", "chinesename": "s"})";
    }
    json << "]}";
    return json.str();
}

constexpr int kPopulation = 11;
constexpr int kParkedBase = -500;

}  // namespace

void MatchFixture::SetUp() {
    EngineTest::SetUp();
    assetDir = harness->writablePath() + "/assets";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(assetDir);
    files->createDirectory(assetDir + "/skin");
    files->createDirectory(assetDir + "/effect");
    writeFile(assetDir + "/skin/snake.skin.json", skinCatalogue());
    writeFile(assetDir + "/effect/effect.json",
              R"({"effects": [{"id": 500, "usename": "effect/trail.plist", "price": 0, "name": "t",
                  "snakeid": 0, "name2": "t", "limitDays": ""}]})");
    std::string names;
    for (int i = 1; i <= 50; ++i) names += std::to_string(i) + ":R" + std::to_string(i) + ";\r\n";
    writeFile(assetDir + "/robotname.txt", names);
    files->addSearchPath(assetDir, true);
    CommStr::removeCommStr();
    SnakeManager::getInstance()->setUserid(kPlayerId);
    SnakeManager::getInstance()->setNickname("me");
    SnakeManager::getInstance()->setSkinID(0);
    SnakeManager::getInstance()->setEffect(-1);
}

void MatchFixture::TearDown() {
    for (SingleMap* world : worlds) {
        clearSnakes(world);
        world->release();
    }
    worlds.clear();
    CommStr::removeCommStr();
    SnakeManager::getInstance()->setUserid(-1);
    EngineTest::TearDown();
}

SingleMap* MatchFixture::makeWorld() {
    SingleMap* world = SingleMap::create();
    world->retain();
    worlds.push_back(world);
    world->singleMapInit(SinglePlayScene::kSingleEndless, nullptr, nullptr, 1);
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
    world->retain();
    worlds.push_back(world);
    clearSnakes(world);
    clearFood(world);
    return world;
}

void MatchFixture::clearSnakes(SingleMap* world) {
    for (SingleSnake* snake : world->getSingleSnake()) {
        snake->removeFromParentAndCleanup(true);
        snake->release();
    }
    world->getSingleSnake().clear();
}

void MatchFixture::clearFood(SingleMap* world) {
    if (world->getSingleFood()) world->getSingleFood()->removeAllChildren();
}

template <class Snake>
Snake* MatchFixture::place(Snake* snake, SingleMap* world, int userId, const engine::Vec2& head, float heading,
                           int mass, int invincibilityMs) {
    world->addChild(snake, SingleMap::kSnakeZ, userId);
    engine::Vec2 dir(std::cos(heading), std::sin(heading));
    float spacing = snake->_getRadiusByMess(mass) * SingleSnake::kSpacingFactor;
    std::vector<engine::Vec2> points;
    for (int i = 0; i < snake->_getLengthByMess(mass); ++i) points.push_back(head - dir * (spacing * i));
    snake->_initSnake("s" + std::to_string(userId), userId, 0, points, head + dir * 23.f, 0, mass,
                      invincibilityMs, world->getMapPos());
    snake->setTarget(world);
    snake->setRadian(heading);
    world->getSingleSnake().push_back(snake);  // keeps the reference of `new`
    // A zero-length frame runs the snake's timers once: with no invincibility time it ends at once.
    snake->update(0.f);
    return snake;
}

SingleSnake* MatchFixture::addSnake(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass,
                                    int invincibilityMs) {
    return place(new SingleSnake(), world, userId, head, heading, mass, invincibilityMs);
}

RobotSnake* MatchFixture::addRobot(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass) {
    return place(new RobotSnake(), world, userId, head, heading, mass, 0);
}

void MatchFixture::fillPopulation(SingleMap* world) {
    int n = 0;
    while (static_cast<int>(world->getSingleSnake().size()) < kPopulation) {
        SingleSnake* parked = addSnake(world, kParkedBase - n, engine::Vec2(2900.f - 100.f * n, 3000.f), 0.f);
        park(parked);
        ++n;
    }
}

void MatchFixture::park(SingleSnake* snake) { snake->unscheduleUpdate(); }

bool MatchFixture::hasSnake(SingleMap* world, int userId) const {
    for (SingleSnake* snake : world->getSingleSnake())
        if (snake->getUserId() == userId) return true;
    return false;
}
