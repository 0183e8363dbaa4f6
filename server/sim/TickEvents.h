// What happened in the world since the events were last taken, in the order it happened within each list.
// The room server turns them into broadcasts: entries -> BroadEnterRoom, steps -> BroadMove, eats ->
// BroadSnakeEat, foodAdded -> BroadFood, deaths -> BroadSnakeDie, exits -> BroadExitRoom, shots ->
// BroadShotBullet, booms -> BulletBoomPoint, timeUp -> BroadAllTimeUp.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/SimTypes.h"

namespace sim {

// One step of one snake: the head arrives at `nextpos` at `nexttimeval` (server ms), one BroadMove entry.
// A snake steps 23 units every 92 ms, every 46 ms while boosting; the body follows one segment per step.
struct StepEvent {
    SnakeId id = kNoSnake;
    Vec2 nextpos;
    int64_t nexttimeval = 0;
    int mass = 0;
    int properStatus = 0;
    bool boosting = false;
};

// Food eaten in one step by one snake (BroadSnakeEat). Power-ups eaten are among them (their food codes).
struct EatEvent {
    SnakeId eater = kNoSnake;
    std::vector<int32_t> foodIds;
    int massGained = 0;
};

enum class DeathCause : int {
    Wall = 0,
    Gear,
    Body,      // its head touched another snake's body; murderer = that snake
    HeadOn,    // heads touched and it was the lighter (or the other was shielded); murderer = the other
    Rocket,    // murderer = the shooter; the BulletBoomPoint of `bulletId` already tells the client
};

// A snake died; its remains are among foodAdded of the same events. A death by rocket is also a boom:
// the client removes the victim on BulletBoomPoint, so the room server need not repeat it in BroadSnakeDie.
struct DeathEvent {
    SnakeId id = kNoSnake;
    SnakeId murderer = kNoSnake;
    DeathCause cause = DeathCause::Wall;
    int32_t bulletId = 0;  // Rocket only
    bool robot = false;
    int finalMass = 0;
    int kills = 0;
    Vec2 at;
};

// A rocket left its shooter's head along the heading (BroadShotBullet).
struct ShotEvent {
    BulletView bullet;
    int64_t firedAt = 0;
};

// A rocket hit a snake (BulletBoomPoint). A shielded victim only loses its shield: then `absorbedBy` names
// it and `victim` is kNoSnake, so a client that removes the victim on a boom removes nobody.
struct BoomEvent {
    int32_t bulletId = 0;
    SnakeId shooter = kNoSnake;
    SnakeId victim = kNoSnake;
    SnakeId absorbedBy = kNoSnake;
    Vec2 point;
};

// A snake's proper_status changed (magnet or shield switched on or off).
struct StatusEvent {
    SnakeId id = kNoSnake;
    int properStatus = 0;
};

struct TickEvents {
    std::vector<SnakeView> entries;    // snakes added (players and robots), as BroadEnterRoom shows them
    std::vector<SnakeId> exits;        // snakes removed by World::removeSnake (remains in foodAdded)
    std::vector<StepEvent> steps;
    std::vector<EatEvent> eats;
    std::vector<FoodItem> foodAdded;   // refills, power-up drops, boost food (with shedder), remains
    std::vector<DeathEvent> deaths;
    std::vector<ShotEvent> shots;
    std::vector<BoomEvent> booms;
    std::vector<StatusEvent> statuses;
    bool timeUp = false;               // time-limited / sport room: time ran out in this tick
    // Sport: the match is decided (one snake or none left); the last one alive, kNoSnake if none.
    bool sportDecided = false;
    SnakeId sportWinner = kNoSnake;

    void clear();
    bool empty() const;
};

}  // namespace sim
