// The shared set-up of the match tests: a clean engine from the harness, and in front of the asset tree a
// small catalogue and name table of our own, so that frame names, food kinds and robot names are known to
// the test. A world can be built without its play scene and emptied of the snakes it spawned, so that each
// test places exactly the snakes it needs.
#pragma once

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/base/Geometry.h"

class SingleMap;
class SingleSnake;

class GameFixture : public testsupport::EngineTest {
protected:
    static constexpr int kPlayerId = 7;

    void SetUp() override;
    void TearDown() override;

    // A single-player world (room type 3, sound effects off) with its food field, outside any scene.
    SingleMap* makeWorld();
    void clearSnakes(SingleMap* world);
    void clearFood(SingleMap* world);
    // A snake with its head at `head`, its body trailing one spacing apart against the heading. Creation
    // invincibility is already over unless `invincibilityMs` is given.
    SingleSnake* addSnake(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass = 60,
                          int invincibilityMs = 0, int skinId = 0);
    // Puts a snake made by the test (a SingleSnake or a RobotSnake) into the world as addSnake does.
    SingleSnake* placeSnake(SingleSnake* snake, SingleMap* world, int userId, const engine::Vec2& head,
                            float heading, int mass, int invincibilityMs, int skinId);
    int foodCount(SingleMap* world) const;
    int foodMass(SingleMap* world) const;
    bool hasSnake(SingleMap* world, int userId) const;
    // A plain opaque picture of that size in our asset tree, so that sizes the controls read are known.
    void writePicture(const std::string& name, int width, int height);
    // The control pictures: ring 200 wide (radius 100), knob 80, speed button 120, power-up buttons 80.
    void writeControlPictures();

    std::string assetDir;
    std::vector<SingleMap*> worlds;  // retained, released after the test
};
