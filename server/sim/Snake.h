// One snake of a room's world: its body as the points its segments stand on (head first, one point per
// segment, 23 units apart after a step), its heading and controls, mass, timers and held power-ups.
// The world moves it and decides its contacts; this class keeps the per-snake rules.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "sim/SimTypes.h"

namespace sim {

class Snake {
public:
    static constexpr int kStartMass = 60;
    static constexpr int kMassPerSegment = 12;
    static constexpr int kInvincibleMs = 3000;
    static constexpr float kStepLength = 23.f;
    static constexpr int kStepMs = 92;
    static constexpr int kBoostStepMs = 46;
    static constexpr float kTurnStep = 0.25f;
    static constexpr int kPowerUpMs = 5000;
    static constexpr int kBoostMinMass = 63;  // boosting needs mass above 62
    // Boost food every 4 boosted steps of 46 ms: the 11 frames at 60 fps of the single-player rule.
    static constexpr int kBoostStepsPerFood = 4;

    SnakeId id = kNoSnake;
    bool robot = false;
    bool alive = true;
    std::string nickname;
    int skin = 0;
    int effect = 0;

    // body[0] is the head as last announced: where it stands at `nextStepAt`. The others are where the
    // segments stand now. Kept at mass / 12 points (at least 2).
    std::deque<Vec2> body;
    float heading = 0.f;   // radians, in [-pi, pi]
    float target = 0.f;    // the control angle the heading turns toward
    bool boostWanted = false;
    bool boosting = false;
    int boostSteps = kBoostStepsPerFood;  // boosted steps since the last boost food; full: drop at once

    int mass = kStartMass;
    int64_t bornAt = 0;
    int64_t nextStepAt = 0;  // server ms of the next step; also the nexttimeval of the last one announced
    int64_t magnetUntil = 0;
    int64_t shieldUntil = 0;
    int held[3] = {0, 0, 0};  // bullets, magnets, shields

    // The box around the body as of the last grid rebuild: view culling rejects or takes most snakes on
    // it without looking at their segments.
    Vec2 boxMin;
    Vec2 boxMax;

    int kills = 0;
    int maxMass = kStartMass;
    int foodEaten = 0;

    // Robots only.
    float robotTarget = 0.f;   // 0 = no target (a target of exactly 0 is never re-applied)
    int64_t boostStamp = 0;    // whole seconds of the last rich-food decision
    int64_t nextThinkAt = 0;

    static int segmentsForMass(int mass);
    // The shorter-way turn of `heading` toward `target` by at most `step` radians, kept in [-pi, pi].
    static float turnToward(float heading, float target, float step);
    // Index of a power-up type in `held`: 0 bullet, 1 magnet, 2 shield; -1 for other types.
    static int heldIndex(int propType);
    // Index in `held` of a power-up's food code (1000 magnet, 2000 bullet, anything else shield).
    static int heldIndexOfFood(int foodCode);

    Vec2 head() const { return body.front(); }
    void updateBox();
    bool invincible(int64_t now) const { return now < bornAt + kInvincibleMs; }
    bool magnetOn(int64_t now) const { return now < magnetUntil; }
    bool shieldOn(int64_t now) const { return now < shieldUntil; }
    int properStatus(int64_t now) const;
    int stepMs() const { return boosting ? kBoostStepMs : kStepMs; }
};

}  // namespace sim
