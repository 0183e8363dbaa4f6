// The robots' decisions, every 150 ms per robot: too long to think, release boost, keep turning toward the
// last target, escape the field's edge or a gear, use shield and rocket, avoid other snakes, seek food over
// the food grid. The first rule that acts ends the decision. Robots steer their heading directly, at most
// 1 rad per steering call.
#pragma once

#include <cstdint>

#include "sim/SimTypes.h"

namespace sim {

class Snake;
class WorldState;

class RobotBrain {
public:
    static constexpr int kThinkMs = 150;

    // One decision of the robot in that slot of the world's snake list.
    static void think(WorldState& world, int slot, int64_t nowMs);

    // The robots' turn: toward `target` by at most 1 rad the shorter way; remembers the target.
    static void setSnakeDir(Snake& s, float target);
    // Search of the food grid from (row, column) in direction `dir` (in/out: the best first step), `depth`
    // cells deep, never reversing a step; the start cell's value plus the best path's.
    static int maxFoodMass(const WorldState& world, int& dir, int row, int column, int depth);
    // 0 nothing worth it, 1 food, 2 rich food; `target` gets the point to head for.
    static int goodFood(const WorldState& world, const Snake& s, Vec2& target);

private:
    static int wallCondition(WorldState& world, Snake& s);
    static int snakeCondition(WorldState& world, int slot);
    static int foodCondition(WorldState& world, Snake& s, int64_t nowMs);
    static void steerAround(Snake& s, Vec2 threat);
};

}  // namespace sim
