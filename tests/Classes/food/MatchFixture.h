// The set-up of the food, power-up and robot tests: the match tests' engine, catalogue and name table, and
// worlds emptied of what they spawned, so that each test places exactly the snakes and food it needs.
#pragma once

#include "../game/GameFixture.h"

class RobotSnake;

class MatchFixture : public GameFixture {
protected:
    // A single-player world (room type 3, sound effects off), outside any scene and with no snakes or food.
    SingleMap* makeWorld();
    // The same inside a running single-player scene: its control layer counts the player's power-ups, and
    // stepping the harness runs the world (which keeps 11 snakes: see fillPopulation).
    SingleMap* makeRunningWorld();

    RobotSnake* addRobot(SingleMap* world, int userId, const engine::Vec2& head, float heading, int mass = 60);
    // Parked snakes in the far corner, standing still, until the world holds 11: the world then spawns
    // nothing while a test runs it.
    void fillPopulation(SingleMap* world);
    // Stops a snake's own movement, so that it stays where the test put it.
    static void park(SingleSnake* snake);
};
