/*
 * Hands the room's calls on to the WorldState it owns. Commands and tick change that state and
 * append to its events, which the room drains with takeEvents, while the views copy data out.
 * Snake pointers from find are used within a single call and not kept, because a later tick or
 * removal may destroy the snake.
 */
#include "sim/World.h"

#include <algorithm>
#include <cmath>

#include "sim/WorldState.h"

namespace sim {

World::World(const WorldConfig& config, int64_t nowMs) : _state(std::make_unique<WorldState>(config, nowMs)) {}

// Defined here, where WorldState is a complete type; unique_ptr cannot destroy one that is merely
// declared, as in the header.
World::~World() = default;

const WorldConfig& World::config() const { return _state->config(); }

AddResult World::addSnake(const SnakeSetup& setup, int64_t nowMs) { return _state->addSnake(setup, nowMs); }

SimResult World::removeSnake(SnakeId id, int64_t nowMs) { return _state->removeSnake(id, nowMs); }

SimResult World::setControl(SnakeId id, float angle, bool boost) { return _state->setControl(id, angle, boost); }

SimResult World::usePowerUp(SnakeId id, int propType, int64_t nowMs) {
    return _state->usePowerUp(id, propType, nowMs);
}

void World::tick(int64_t nowMs) { _state->tick(nowMs); }

const TickEvents& World::events() const { return _state->events; }

TickEvents World::takeEvents() {
    TickEvents out = std::move(_state->events);
    // Moving copies the plain flags and leaves them set in the source, so without this clear
    // timeUp or sportDecided would be delivered again at the next take.
    _state->events.clear();
    return out;
}

Snapshot World::snapshot(int64_t nowMs) const { return _state->snapshot(nowMs); }

bool World::snakeView(SnakeId id, SnakeView& out) const {
    const Snake* s = _state->find(id);
    if (!s) return false;
    // No time is passed in, so the invincibility left and the status are measured at the last
    // tick.
    out = _state->view(*s, _state->lastTick());
    return true;
}

void World::snakesNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<SnakeId>& out) const {
    _state->snakesNear(centre, halfWidth, halfHeight, out);
}

void World::foodNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<FoodItem>& out) const {
    _state->food().inRect(centre, halfWidth, halfHeight, out);
}

bool World::heldPowerUps(SnakeId id, int out[3]) const {
    // For an unknown id, out keeps whatever it held before.
    const Snake* s = _state->find(id);
    if (!s) return false;
    for (int i = 0; i < 3; ++i) out[i] = s->held[i];
    return true;
}

std::vector<SnakeTotals> World::totals() const { return _state->totals(); }

int World::snakeCount() const { return static_cast<int>(_state->snakes().size()); }

int World::playerCount() const { return _state->playerCount(); }

int World::foodCount() const { return _state->food().count(); }

void World::bornBand(float& minX, float& minY, float& maxX, float& maxY) const {
    minX = minY = WorldState::kBornMargin;
    maxX = _state->config().width - WorldState::kBornMargin;
    maxY = _state->config().height - WorldState::kBornMargin;
}

bool World::ended() const { return _state->ended(); }

int64_t World::limitLeftMs(int64_t nowMs) const { return _state->limitLeftMs(nowMs); }

int32_t World::debugAddFood(Vec2 point, int value, int kind) { return _state->addFood(point, value, kind, kNoSnake); }

bool World::debugGivePowerUp(SnakeId id, int propType, int count) {
    Snake* s = _state->find(id);
    int index = Snake::heldIndex(propType);
    if (!s || index < 0) return false;
    s->held[index] += count;
    return true;
}

bool World::debugSetMass(SnakeId id, int mass) {
    Snake* s = _state->find(id);
    if (!s) return false;
    // The body is left as it is: the following steps grow it at once or shorten it by one segment
    // each until it fits the mass.
    s->mass = mass;
    s->maxMass = std::max(s->maxMass, mass);
    return true;
}

bool World::debugSetBody(SnakeId id, const std::vector<Vec2>& headFirst, float heading) {
    Snake* s = _state->find(id);
    if (!s || headFirst.size() < 2) return false;
    s->body.assign(headFirst.begin(), headFirst.end());
    s->heading = heading;
    s->target = heading;
    // The grid and the box hold copies of the points. Until the next round of steps, rockets,
    // lookouts and view culling would go on using the old body without this.
    _state->rebuildGrid();
    return true;
}

}  // namespace sim
