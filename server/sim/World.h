// One room's match, simulated authoritatively at a fixed tick: snakes (players and robots), food,
// power-ups, rockets and gears on a rectangular field. It links nothing of the engine and nothing of the
// wire: the room server feeds it validated calls and turns its events and views into messages.
//
// Deterministic: the same config (seed included) and the same calls at the same times give the same events.
// Not thread-safe: one room's world is used by one thread (the room's strand).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimTypes.h"
#include "sim/TickEvents.h"
#include "sim/WorldConfig.h"

namespace sim {

// The rules live behind this pointer, so that the room server compiles against a header that stays put
// while the simulation's insides change.
class WorldState;

// A snake to add. Players bring their user id (> 0); robots bring a negative id or 0 (the world picks one).
struct SnakeSetup {
    SnakeId id = kNoSnake;
    bool robot = false;
    std::string nickname;
    int skin = 0;
    int effect = 0;
    Vec2 born;              // head position at birth; must lie inside the born band (World::bornBand)
    bool hasHeading = false;
    float heading = 0.f;    // radians, counter-clockwise from +x; random when not given
};

struct AddResult {
    SimResult result = SimResult::Ok;
    SnakeId id = kNoSnake;
};

class World {
public:
    // `nowMs` is the server time at which the room opens: time limits count from it.
    World(const WorldConfig& config, int64_t nowMs);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldConfig& config() const;

    // A new snake of mass 60, invincible for 3000 ms, its body gathered at the born point; its first step
    // (23 units along its heading) is announced at once in `entries`.
    AddResult addSnake(const SnakeSetup& setup, int64_t nowMs);
    // The snake leaves (ReqExitRoom, a dropped connection); its remains turn into food like a death's.
    SimResult removeSnake(SnakeId id, int64_t nowMs);
    // Steering (ReqControl): the heading turns toward `angle` by at most 0.25 rad per 1/60 s; boost needs
    // mass above 62 and no shield. Only finite angles are taken.
    SimResult setControl(SnakeId id, float angle, bool boost);
    // ReqUseProper: type 1 fires a rocket, 2 switches the magnet on for 5 s, 4 the shield for 5 s; only a
    // held power-up can be used.
    SimResult usePowerUp(SnakeId id, int propType, int64_t nowMs);

    // Advances the world to `nowMs` (not earlier than the last call): every step that fell due, its
    // contacts and eating, rockets, robots' decisions, refills, timers, the robot fill and the time limit.
    void tick(int64_t nowMs);

    // Events since the last take (adds and removes between ticks included); takeEvents empties them.
    const TickEvents& events() const;
    TickEvents takeEvents();

    // Views.
    Snapshot snapshot(int64_t nowMs) const;
    bool snakeView(SnakeId id, SnakeView& out) const;
    // Snakes with any segment inside the rectangle centre +- half size (view culling), in world order,
    // appended to `out`. Allocates nothing beyond `out`'s growth.
    void snakesNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<SnakeId>& out) const;
    void foodNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<FoodItem>& out) const;
    // Power-ups a snake holds: [0] bullets, [1] magnets, [2] shields. False for an unknown snake.
    bool heldPowerUps(SnakeId id, int out[3]) const;
    // Live snakes and, in time-limited and sport rooms, the dead and departed ones of the match, for the
    // account's totals and the day's bests. An endless room totals its live snakes only (deaths carry
    // finalMass and kills).
    std::vector<SnakeTotals> totals() const;
    int snakeCount() const;
    int playerCount() const;
    int foodCount() const;
    // Born points are taken inside [minX, maxX] x [minY, maxY] (100 units inside every wall).
    void bornBand(float& minX, float& minY, float& maxX, float& maxY) const;
    bool ended() const;  // time up, or a sport match decided: nothing moves any more
    int64_t limitLeftMs(int64_t nowMs) const;

    // For tests: put food at a point / give a snake power-ups / set its mass, bypassing the rules.
    int32_t debugAddFood(Vec2 point, int value, int kind);
    bool debugGivePowerUp(SnakeId id, int propType, int count);
    bool debugSetMass(SnakeId id, int mass);
    bool debugSetBody(SnakeId id, const std::vector<Vec2>& headFirst, float heading);

private:
    std::unique_ptr<WorldState> _state;
};

}  // namespace sim
