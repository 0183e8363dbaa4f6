/*
 * Gives each test a small set of assets written on the spot, a known player, and worlds filled by
 * hand. SetUp writes the catalogue, effects and robot names under the harness's writable path,
 * adds that folder to the search paths and sets the player in SnakeManager. Worlds made here are
 * retained and listed, so that TearDown can empty and release them while the engine is still up.
 * Snakes are built directly from a mass and a heading rather than spawned, which puts each exactly
 * where its test needs it.
 */
#include "GameFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace {

// Binary mode keeps the line ends as given, which the robot names rely on for their "\r\n". The
// folder must already exist.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Skins 0..20 with frames h, b0/b1, t0/t1 and food kinds (id, id + 1); effect 500 only.
std::string skinCatalogue() {
    std::ostringstream json;
    json << R"({"plist": "", "shopplist": "", "skins": [)";
    for (int id = 0; id <= 20; ++id) {
        if (id) json << ",";
        // Food kinds wrap at 12, so the pair stays within 0 to 11: skin 11 gets 11 and 0, skin 20
        // gets 8 and 9.
        json << R"({"id": )" << id << R"(, "head": "h", "body": ["b0", "b1"], "tail": ["t0", "t1"], "food": [)"
             << id % 12 << ", " << (id + 1) % 12 << R"(], "price": 0, "name": "s", "chinesename": "s"})";
    }
    json << "]}";
    return json.str();
}

}  // namespace

void GameFixture::SetUp() {
    // Sound effects play in these tests; no sound device is needed or wanted.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The harness is used from the next line on, so the base set-up has to come before it.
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
    // Gives lines from "1:R1;" to "50:R50;".
    for (int i = 1; i <= 50; ++i) names += std::to_string(i) + ":R" + std::to_string(i) + ";\r\n";
    writeFile(assetDir + "/robotname.txt", names);
    files->addSearchPath(assetDir, true);
    CommStr::removeCommStr();
    // SnakeManager is shared by all tests, so every value is set afresh here, and TearDown puts
    // the user id back to -1.
    SnakeManager::getInstance()->setUserid(kPlayerId);
    SnakeManager::getInstance()->setNickname("me");
    SnakeManager::getInstance()->setSkinID(0);
    SnakeManager::getInstance()->setEffect(-1);
}

void GameFixture::TearDown() {
    for (SingleMap* world : worlds) {
        // Snakes go before their world is released, since each has that world as its target.
        clearSnakes(world);
        world->release();
    }
    worlds.clear();
    CommStr::removeCommStr();
    SnakeManager::getInstance()->setUserid(-1);
    EngineTest::TearDown();
}

SingleMap* GameFixture::makeWorld() {
    SingleMap* world = SingleMap::create();
    // This reference keeps the world alive between frames without a parent; TearDown's release
    // matches it.
    world->retain();
    worlds.push_back(world);
    world->singleMapInit(3, nullptr, nullptr, 1);
    return world;
}

void GameFixture::clearSnakes(SingleMap* world) {
    // Each snake is detached while the list still holds it; only then is the list emptied.
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake()) snake->removeFromParentAndCleanup(true);
    world->getSingleSnake().clear();
}

void GameFixture::clearFood(SingleMap* world) {
    if (world->getSingleFood()) world->getSingleFood()->removeAllChildren();
}

SingleSnake* GameFixture::addSnake(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass,
                                   int invincibilityMs, int skinId) {
    // Creation is kept apart from placing, so that placeSnake can also take a snake made
    // elsewhere.
    return placeSnake(SingleSnake::create(), world, userId, head, heading, mass, invincibilityMs, skinId);
}

SingleSnake* GameFixture::placeSnake(SingleSnake* snake, SingleMap* world, int userId, const engine::Vec2& head,
                                     float heading, int mass, int invincibilityMs, int skinId) {
    // The user id doubles as the node's tag.
    world->addChild(snake, SingleMap::kSnakeZ, userId);
    engine::Vec2 dir(std::cos(heading), std::sin(heading));
    // Spacing and number of points both follow from the mass, so the body has the size the snake's
    // own rules give that mass.
    float spacing = static_cast<float>(snake->_getRadiusByMess(mass) * SingleSnake::kSpacingFactor);
    std::vector<engine::Vec2> points;
    // Points run from the head backwards: with heading 0 and the head at x = 200, point i lies at
    // 200 - spacing * i.
    for (int i = 0; i < snake->_getLengthByMess(mass); ++i) points.push_back(head - dir * (spacing * i));
    snake->_initSnake("s" + std::to_string(userId), userId, skinId, points, head + dir * 23.f, 0, mass,
                      invincibilityMs, world->getMapPos());
    snake->setTarget(world);
    snake->setRadian(heading);
    world->getSingleSnake().push_back(snake);
    // A zero-length frame runs the snake's timers once: with no invincibility time it ends at once.
    snake->update(0.f);
    return snake;
}

int GameFixture::foodCount(SingleMap* world) const {
    return static_cast<int>(world->getSingleFood()->getChildrenCount());
}

int GameFixture::foodMass(SingleMap* world) const {
    int sum = 0;
    // Rockets also carry a food value, their shooter's id, but they hang on the world itself and
    // so do not enter this sum.
    for (engine::Node* item : world->getSingleFood()->getChildren()) sum += foodLayer::foodValue(item);
    return sum;
}

bool GameFixture::hasSnake(SingleMap* world, int userId) const {
    // Asks the world's list, not its child nodes, so a snake counts as gone once the map has
    // dropped it.
    for (const engine::RefPtr<SingleSnake>& snake : world->getSingleSnake())
        if (snake->getUserId() == userId) return true;
    return false;
}

void GameFixture::writePicture(const std::string& name, int width, int height) {
    // Every byte is 200, alpha included, so the picture is one flat, slightly transparent grey.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    std::string path = assetDir + "/" + name;
    // Names such as "game/circle.png" bring their own folder. The path always holds a slash, the
    // one added after assetDir.
    engine::FileUtils::getInstance()->createDirectory(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(engine::Image::saveStraightRGBAToPNG(path, rgba.data(), width, height));
}

void GameFixture::writeControlPictures() {
    // Tests calculate with these sizes: 200 gives the joystick radius of 100, and 120 the speed
    // button's reach of 60.
    writePicture("game/circle.png", 200, 200);
    writePicture("game/ctrbt.png", 80, 80);
    writePicture("game/speed.png", 120, 120);
    writePicture("game/notice.png", 30, 30);
    for (int i = 0; i < 3; ++i) {
        writePicture("game/unbt" + std::to_string(i) + ".png", 80, 80);
        writePicture("game/bt" + std::to_string(i) + ".png", 80, 80);
    }
}
