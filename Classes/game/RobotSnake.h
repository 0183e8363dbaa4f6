// A robot of a single-player match: a locally simulated snake whose steering, power-up use and food seeking
// are decided here, one tick every 0.15 s. The tick tries its rules in order and the first that acts ends it:
// too long to think, release boost, keep turning toward the last target, avoid the field edge or a gear,
// use shield and bullet, avoid other snakes, seek food.
#pragma once

#include <cstdint>

#include "game/SingleSnake.h"

class RobotSnake : public SingleSnake {
public:
    static constexpr int kMaxThinkingSegments = 150;  // longer robots keep their course
    static constexpr float kTurnLimit = 1.0f;         // radians per steering call
    static constexpr float kEdge = 100.f;
    static constexpr float kFarEdge = 3100.f;
    static constexpr float kThreatDistance = 200.f;   // gear clearance that calls for a turn
    static constexpr float kSnakeThreat = 120.f;      // body distance that calls for a turn
    static constexpr double kSideTurn = 1.57;         // deliberately not exactly pi/2
    static constexpr int kSearchDepth = 4;
    static constexpr int kGridFirst = 1;              // the search only uses cells 1..30 on each axis
    static constexpr int kGridLast = 30;
    static constexpr int kWorthFollowing = 10;        // a best path below this is ignored
    static constexpr int kRichPath = 25;
    static constexpr int kRichBlock = 20;
    static constexpr float kNoSegment = 10000.f;
    // Eight grid steps; the row step applies to y, the column step to x. Index i and (i + 4) mod 8 are
    // opposite directions.
    static const int kRowStep[8];
    static const int kColumnStep[8];

    ENGINE_CREATE_FUNC(RobotSnake)
    RobotSnake();
    ~RobotSnake() override;

    // One decision tick; the result of the rule that acted (callers ignore it).
    int RobotSnakeGo();
    // Turns at most 1.0 rad toward the target, the shorter way, and remembers the target.
    void setSnakeDir(float target) override;
    void resetToNew() override;

    int WallCondition();
    int SnakeCondition();
    int FoodCondition();
    // 0: no food worth going for; 1: food; 2: rich food. `target` gets the point to head for.
    int GoodFoodContion(engine::Vec2& target);
    // Best mass of the non-reversing paths of depth - 1 steps from (row, col), plus the cell itself;
    // `dir` comes in as the incoming step and goes out as the best first step.
    int MaxFoodMass(int& dir, int row, int col, int** grid, int depth);
    float MinDistancePointToSnake(const engine::Vec2& point, SingleSnake* snake, engine::Vec2& nearest);
    float getTwoPosDist(engine::Vec2 a, engine::Vec2 b) const;
    float getTwoPosRadian(const engine::Vec2& a, const engine::Vec2& b) const;

    float getTargetDir() const { return _targetDir; }
    void setTargetDir(float target) { _targetDir = target; }
    int64_t getBoostStamp() const { return _boostStamp; }
    void setBoostStamp(int64_t seconds) { _boostStamp = seconds; }

protected:
    // The heading as the head sprite shows it, counter-clockwise radians.
    float headHeading() const;
    engine::Vec2 headPosition() const;
    // Side-step a threat at `point`: turn away from it if it is ahead, else hold the heading.
    void avoid(const engine::Vec2& point);
    static int64_t nowSeconds();

    float _targetDir = 0.f;     // 0.0 means no target
    int64_t _boostStamp = 0;    // whole seconds of the last decision for rich food
};
