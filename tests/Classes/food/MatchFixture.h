// The set-up of the food, power-up and robot tests: a clean engine from the harness and, in front of the
// asset tree, a small skin catalogue and robot-name table of our own. A world is built with or without its
// play scene and emptied of what it spawned, so that each test places exactly the snakes and food it needs.
#pragma once

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/base/Geometry.h"

namespace engine {
class Scene;
}

class SingleMap;
class SingleSnake;
class RobotSnake;

class MatchFixture : public testsupport::EngineTest {
protected:
    static constexpr int kPlayerId = 7;

    void SetUp() override;
    void TearDown() override;

    // A single-player world (room type 3, sound effects off), outside any scene and with no snakes or food.
    SingleMap* makeWorld();
    // The same inside a running single-player scene: its control layer counts the player's power-ups, and
    // stepping the harness runs the world (which keeps 11 snakes: see fillPopulation).
    SingleMap* makeRunningWorld();
    void clearSnakes(SingleMap* world);
    void clearFood(SingleMap* world);

    // A snake with its head at `head` and its body trailing against the heading, one spacing apart.
    // Creation invincibility is over unless `invincibilityMs` is given.
    SingleSnake* addSnake(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass = 60,
                          int invincibilityMs = 0);
    RobotSnake* addRobot(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass = 60);
    // Parked snakes in the far corner, standing still, until the world holds 11: the world then spawns
    // nothing while a test runs it.
    void fillPopulation(SingleMap* world);
    // Stops a snake's own movement, so that it stays where the test put it.
    static void park(SingleSnake* snake);

    bool hasSnake(SingleMap* world, int userId) const;

    std::string assetDir;
    std::vector<SingleMap*> worlds;  // retained, released after the test

private:
    template <class Snake>
    Snake* place(Snake* snake, SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass,
                 int invincibilityMs);
};
