// The rules of a room's world, behind World's stable header: snakes stepping on their own schedule, the
// contacts of each round of steps through the segment grid, eating through the food field, rockets,
// power-up timers, refills, gears, the robot fill and the end of the match.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/FoodField.h"
#include "sim/Rng.h"
#include "sim/SegmentGrid.h"
#include "sim/Snake.h"
#include "sim/SimTypes.h"
#include "sim/TickEvents.h"
#include "sim/WorldConfig.h"

namespace sim {

struct SnakeSetup;
struct AddResult;

class WorldState {
public:
    static constexpr float kWallMargin = 17.f;       // the same for every radius
    static constexpr float kContactDistance = 34.f;  // twice the base radius; does not grow with mass
    static constexpr float kEatReach = 60.f;
    static constexpr float kMagnetReach = 120.f;
    static constexpr float kBulletSpeed = 750.f;
    static constexpr float kBulletRange = 1000.f;
    static constexpr float kBulletHitDistance = 52.f;
    static constexpr float kGearPicture = 132.f;     // width of the gear picture at scale 1
    static constexpr float kBornMargin = 100.f;

    WorldState(const WorldConfig& config, int64_t nowMs);

    AddResult addSnake(const SnakeSetup& setup, int64_t nowMs);
    SimResult removeSnake(SnakeId id, int64_t nowMs);
    SimResult setControl(SnakeId id, float angle, bool boost);
    SimResult usePowerUp(SnakeId id, int propType, int64_t nowMs);
    void tick(int64_t nowMs);

    // Read by the views and by the robots.
    const WorldConfig& config() const { return _config; }
    const std::vector<std::unique_ptr<Snake>>& snakes() const { return _snakes; }
    const FoodField& food() const { return _food; }
    const std::vector<GearView>& gears() const { return _gears; }
    const SegmentGrid& grid() const { return _grid; }
    Rng& rng() { return _rng; }
    Snake* find(SnakeId id) const;
    int slotOf(SnakeId id) const;
    SnakeView view(const Snake& s, int64_t nowMs) const;
    Snapshot snapshot(int64_t nowMs) const;
    std::vector<SnakeTotals> totals() const;
    int64_t limitLeftMs(int64_t nowMs) const;
    bool ended() const { return _ended; }
    int64_t lastTick() const { return _lastTick; }
    int playerCount() const;

    // Snakes with a segment inside the rectangle, in list order; allocates nothing (called per member and
    // tick for view culling).
    void snakesNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<SnakeId>& out) const;
    // The first snake (in list order) other than `self` with a segment within `reach` of `p`, and that
    // snake's nearest segment. False when none is that close.
    bool nearestOtherSegment(int selfSlot, Vec2 p, float reach, Vec2& nearest) const;
    // Spends a held power-up of a live snake and applies it; NotHeld/BadType otherwise.
    SimResult applyPowerUp(Snake& s, int propType, int64_t nowMs);

    TickEvents events;

    // Test hooks (World::debug*).
    int32_t addFood(Vec2 point, int value, int kind, SnakeId shedder);
    void rebuildGrid();

private:
    struct Bullet {
        int32_t id = 0;
        SnakeId shooter = kNoSnake;
        Vec2 from;
        Vec2 end;
        int64_t firedAt = 0;
        float travelled = 0.f;  // distance already tested for hits
    };

    bool insideBornBand(Vec2 p) const;
    Snake& spawn(const SnakeSetup& setup, SnakeId id, int64_t nowMs);
    void fillRobots(int64_t nowMs, int atMost);
    void step(Snake& s, int64_t at, int64_t nowMs);
    void crashTest(int slot, int64_t nowMs);
    void eat(Snake& s, int64_t nowMs);
    void kill(int slot, SnakeId murderer, DeathCause cause, int32_t bulletId, int64_t nowMs);
    void recordDeparture(const Snake& s);
    void dropRemains(const Snake& s);
    void updateBullets(int64_t nowMs);
    void updateTimers(int64_t nowMs);
    void thinkRobots(int64_t nowMs);
    void refill(int64_t nowMs);
    bool compact();  // drops the dead; true when any went
    void checkEnd(int64_t nowMs);
    Vec2 randomPoint(float margin);
    Vec2 clampToField(Vec2 p) const;
    int foodKind(int skin, int which) const;

    WorldConfig _config;
    int64_t _createdAt;
    int64_t _lastTick;
    Rng _rng;
    FoodField _food;
    SegmentGrid _grid;
    std::vector<std::unique_ptr<Snake>> _snakes;
    std::vector<GearView> _gears;
    std::vector<Bullet> _bullets;
    std::vector<SnakeTotals> _departed;  // snakes of this match no longer in the world
    std::vector<int> _due;               // scratch: slots stepping in the current round
    std::vector<int32_t> _eaten;         // scratch: food ids within reach
    SnakeId _nextRobotId = -1000;
    int32_t _nextBulletId = 1;
    int _nextRobotName = 0;
    int64_t _nextRefillAt;
    int64_t _nextPowerUpAt;
    bool _ended = false;
    int _sportPeak = 0;                  // most snakes alive at once in a sport match
};

}  // namespace sim
