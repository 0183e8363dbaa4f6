/*
 * Moves the match forward. In tick, the snakes that are due step, the segment grid is rebuilt,
 * contacts are decided and the survivors eat, round after round; then come rockets, timers,
 * robots' decisions, refills, removal of the dead, new robots and the end test. A death in a tick
 * only marks the snake, because the grid, _due and the running loops name snakes by slot; compact
 * erases it later and the grid is rebuilt. Outcomes are appended to events. The random draws here
 * share _rng, so changing the order of draws changes the whole match for a given seed.
 */
#include "sim/WorldState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sim/RobotBrain.h"
#include "sim/World.h"

namespace sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kGridCell = 64.f;            // > 34: a contact never spans more than the 3 x 3 cells around
constexpr float kSpawnMargin = 500.f;        // robots are born with their heads in [500, size - 500)
constexpr float kFoodMargin = 100.f;         // food and power-ups fall in [100, size - 100)
constexpr float kGearMargin = 200.f;
constexpr int kGearScales = 8;               // scale (n + 3) / 10 for n in 0..7
constexpr int kPlainKinds = 12;
constexpr int kPlainValue = 1;
constexpr int kBoostFoodValue = 2;
constexpr int kRemainsValue = 3;
constexpr float kRemainsScatter = 20.f;      // remains land within +-10 units of their segment
constexpr int kBoostCost = 2;
constexpr int kRefillMs = 5000;
constexpr int kRefillCount = 100;
constexpr int kPowerUpMs = 3000;
constexpr int kPowerUpDrop = 5;
constexpr int kFramesPerSecond = 60;
constexpr int kRobotSkins = 21;
constexpr int kRobotEffectBase = 500;
constexpr int kRobotEffects = 8;
constexpr int64_t kMaxLateTicks = 10;        // a room stalled longer skips steps rather than replaying them all
constexpr float kBulletSample = 40.f;        // < 2 x 52: a rocket cannot pass a head between two tests
const int kPowerUpCodes[3] = {kFoodMagnet, kFoodBullet, kFoodShield};

float normalizeAngle(float a) {
    // The remainder keeps the sign of its input and is smaller than 2 pi, so one correction is
    // enough: 4.0 becomes -2.28 and -4.0 becomes 2.28. An infinite input would give NaN, which is
    // why setControl and addSnake test for finite angles first.
    double r = std::fmod(static_cast<double>(a), 2 * kPi);
    if (r > kPi) r -= 2 * kPi;
    if (r < -kPi) r += 2 * kPi;
    return static_cast<float>(r);
}

// Squared, so callers compare it with a squared reach and need no square root.
float distance2(Vec2 a, Vec2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Heading changes 0.25 rad per 1/60 s: the turns one step of this length is worth.
int turnsPerStep(int stepMs) {
    // The 500 rounds to the nearest whole turn: 92 ms gives 6020 / 1000 = 6 turns, at most 1.5
    // rad, and 46 ms gives 3260 / 1000 = 3 turns, at most 0.75 rad.
    return (stepMs * kFramesPerSecond + 500) / 1000;
}
}  // namespace

// Power-ups are due from the first tick on, as _nextPowerUpAt starts at nowMs, whereas the first
// refill of plain food waits 5 s.
WorldState::WorldState(const WorldConfig& config, int64_t nowMs)
    : _config(config),
      _createdAt(nowMs),
      _lastTick(nowMs),
      _rng(config.seed),
      _food(config.width, config.height),
      _grid(config.width, config.height, kGridCell),
      _nextRefillAt(nowMs + kRefillMs),
      _nextPowerUpAt(nowMs) {
    // A random starting place in the list of names. Without a list the same counter numbers the
    // robots, and starting from 0 makes the first one "Robot 1".
    _nextRobotName = _config.robotNames.empty() ? 0 : _rng.below(static_cast<int>(_config.robotNames.size()));
    for (int i = 0; i < _config.foodTarget; ++i) {
        Vec2 p = randomPoint(kFoodMargin);
        _food.add(FoodItem{0, p, kPlainValue, _rng.below(kPlainKinds), kNoSnake});
    }
    for (int i = 0; i < _config.gearCount; ++i) {
        GearView g;
        g.id = i;
        g.point = randomPoint(kGearMargin);
        g.scale = static_cast<float>(_rng.below(kGearScales) + 3) / 10.f;
        // Half the width of the scaled picture: a draw of 2 gives scale 0.5 and so a quarter of
        // kGearPicture.
        g.killRadius = kGearPicture * g.scale / 2.f;
        _gears.push_back(g);
    }
    rebuildGrid();
    if (_config.roomType != RoomType::Sport) fillRobots(nowMs, _config.robotFill);
    // What the room held when it opened is in the first snapshot, not news.
    events.clear();
}

Vec2 WorldState::randomPoint(float margin) {
    // Separate statements fix the order of the draws, x before y; the order in which a function
    // call's arguments are evaluated is left to the compiler.
    float x = _rng.range(margin, _config.width - margin);
    float y = _rng.range(margin, _config.height - margin);
    return Vec2{x, y};
}

Vec2 WorldState::clampToField(Vec2 p) const {
    return Vec2{std::clamp(p.x, 0.f, _config.width), std::clamp(p.y, 0.f, _config.height)};
}

int WorldState::foodKind(int skin, int which) const {
    if (skin >= 0 && skin < static_cast<int>(_config.skinFood.size()))
        return _config.skinFood[static_cast<size_t>(skin)][static_cast<size_t>(which)];
    // A negative skin is mirrored, since % would give a negative kind. Skin 21 without a table
    // entry gives kind 9 for which = 0 and (21 + 6) % 12 = 3 for which = 1.
    int base = skin < 0 ? -skin : skin;
    return (base + which * 6) % kPlainKinds;
}

bool WorldState::insideBornBand(Vec2 p) const {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= kBornMargin && p.y >= kBornMargin &&
           p.x <= _config.width - kBornMargin && p.y <= _config.height - kBornMargin;
}

// Passes over the dead still waiting for compact, so an id is free again once its snake has died.
// The pointer stays good while the list grows, because the list holds unique_ptrs, but not after
// compact has erased the snake.
Snake* WorldState::find(SnakeId id) const {
    for (const auto& s : _snakes) {
        if (s->alive && s->id == id) return s.get();
    }
    return nullptr;
}

// The slot holds until the next compact, which may move later snakes forward.
int WorldState::slotOf(SnakeId id) const {
    for (size_t i = 0; i < _snakes.size(); ++i) {
        if (_snakes[i]->alive && _snakes[i]->id == id) return static_cast<int>(i);
    }
    return -1;
}

int WorldState::playerCount() const {
    int n = 0;
    for (const auto& s : _snakes) n += (s->alive && !s->robot) ? 1 : 0;
    return n;
}

AddResult WorldState::addSnake(const SnakeSetup& setup, int64_t nowMs) {
    if (_ended) return {SimResult::MatchOver, kNoSnake};
    if (!insideBornBand(setup.born)) return {SimResult::BadPoint, kNoSnake};
    if (setup.hasHeading && !std::isfinite(setup.heading)) return {SimResult::BadAngle, kNoSnake};
    if (setup.robot ? setup.id > 0 : setup.id <= 0) return {SimResult::BadId, kNoSnake};
    if (setup.id != kNoSnake && find(setup.id)) return {SimResult::DuplicateId, kNoSnake};
    int live = 0;
    for (const auto& s : _snakes) live += s->alive ? 1 : 0;
    if (live >= _config.maxSnakes) return {SimResult::RoomFull, kNoSnake};
    SnakeId id = setup.id;
    // Only a robot gets here with id 0. Callers may already have brought negative ids of their
    // own, so those in use are skipped before one is handed out.
    if (id == kNoSnake) {
        while (find(_nextRobotId)) --_nextRobotId;
        id = _nextRobotId--;
    }
    return {SimResult::Ok, spawn(setup, id, nowMs).id};
}

Snake& WorldState::spawn(const SnakeSetup& setup, SnakeId id, int64_t nowMs) {
    auto s = std::make_unique<Snake>();
    s->id = id;
    s->robot = setup.robot;
    s->nickname = setup.nickname;
    s->skin = setup.skin;
    s->effect = setup.effect;
    s->heading = setup.hasHeading ? normalizeAngle(setup.heading)
                                 : normalizeAngle(static_cast<float>(_rng.unit() * 2 * kPi));
    s->target = s->heading;
    s->bornAt = nowMs;
    s->mass = Snake::kStartMass;
    s->maxMass = s->mass;
    // The body gathers at the born point and the head is already on its way: the first step is announced
    // with the entry, due one step from now.
    s->body.assign(static_cast<size_t>(Snake::segmentsForMass(s->mass)), setup.born);
    s->body.front() = Vec2{setup.born.x + Snake::kStepLength * std::cos(s->heading),
                           setup.born.y + Snake::kStepLength * std::sin(s->heading)};
    s->nextStepAt = nowMs + Snake::kStepMs;
    s->nextThinkAt = nowMs + _rng.below(RobotBrain::kThinkMs);  // robots' thinking spread over the period
    int slot = static_cast<int>(_snakes.size());
    // slot is the list size before the push_back below, which is the place this snake is about to
    // take; the grid would name the wrong snake if anything were inserted in between.
    for (size_t k = 0; k < s->body.size(); ++k) _grid.addLate(s->body[k], slot, static_cast<int32_t>(k));
    s->updateBox();
    _snakes.push_back(std::move(s));
    Snake& added = *_snakes.back();
    events.entries.push_back(view(added, nowMs));
    return added;
}

// Players count toward the target, so robots fill only what is left: with robotFill 11 and 3 live
// players, at most 8 robots are born. maxSnakes caps the target as well.
void WorldState::fillRobots(int64_t nowMs, int atMost) {
    int live = 0;
    for (const auto& s : _snakes) live += s->alive ? 1 : 0;
    int target = std::min(_config.robotFill, _config.maxSnakes);
    for (int n = 0; n < atMost && live < target; ++n, ++live) {
        SnakeSetup setup;
        setup.robot = true;
        setup.hasHeading = true;
        setup.heading = static_cast<float>(_rng.unit() * 2 * kPi);
        setup.born = randomPoint(kSpawnMargin);
        if (_config.robotNames.empty()) {
            setup.nickname = "Robot " + std::to_string(++_nextRobotName);
        } else {
            // The counter may stand one past the last name after the previous robot, so it is
            // wrapped before it is used as an index; names repeat once the list has been gone
            // through.
            _nextRobotName %= static_cast<int>(_config.robotNames.size());
            setup.nickname = _config.robotNames[static_cast<size_t>(_nextRobotName++)];
        }
        setup.skin = _rng.below(kRobotSkins);
        setup.effect = _rng.below(2) == 0 ? kRobotEffectBase + _rng.below(kRobotEffects) : 0;
        while (find(_nextRobotId)) --_nextRobotId;
        spawn(setup, _nextRobotId--, nowMs);
    }
}

SimResult WorldState::removeSnake(SnakeId id, int64_t nowMs) {
    int slot = slotOf(id);
    if (slot < 0) return SimResult::UnknownSnake;
    Snake& s = *_snakes[static_cast<size_t>(slot)];
    s.alive = false;
    dropRemains(s);
    recordDeparture(s);
    events.exits.push_back(id);
    // Erasing moves the snakes behind this one to lower slots, and the grid stores slots, so it is
    // rebuilt before the next query. The reference s is dead from here on.
    if (compact()) rebuildGrid();
    return SimResult::Ok;
}

SimResult WorldState::setControl(SnakeId id, float angle, bool boost) {
    if (!std::isfinite(angle)) return SimResult::BadAngle;
    Snake* s = find(id);
    if (!s) return SimResult::UnknownSnake;
    // This only records the wish. A player's heading and boost change at its next step, so of
    // several calls between two steps the last one counts.
    s->target = normalizeAngle(angle);
    s->boostWanted = boost;
    return SimResult::Ok;
}

SimResult WorldState::usePowerUp(SnakeId id, int propType, int64_t nowMs) {
    if (Snake::heldIndex(propType) < 0) return SimResult::BadType;
    Snake* s = find(id);
    if (!s) return SimResult::UnknownSnake;
    if (_ended) return SimResult::MatchOver;
    return applyPowerUp(*s, propType, nowMs);
}

// Works on a snake already found and does not look at _ended; usePowerUp makes that test for calls
// from outside. The index is checked again here because -1 would reach outside held.
SimResult WorldState::applyPowerUp(Snake& s, int propType, int64_t nowMs) {
    int index = Snake::heldIndex(propType);
    if (index < 0) return SimResult::BadType;
    if (s.held[index] <= 0) return SimResult::NotHeld;
    --s.held[index];
    // Comparing the status before and after keeps quiet changes out of the events: a rocket alters
    // neither bit, and restarting a magnet that is still on extends its time without a status
    // event.
    int before = s.properStatus(nowMs);
    if (propType == Prop_Bullet) {
        Bullet b;
        b.id = _nextBulletId++;
        b.shooter = s.id;
        // The path is fixed at firing, from the announced head along the heading of that moment;
        // later turns of the shooter do not bend it.
        b.from = s.head();
        b.end = Vec2{b.from.x + kBulletRange * std::cos(s.heading), b.from.y + kBulletRange * std::sin(s.heading)};
        b.firedAt = nowMs;
        _bullets.push_back(b);
        events.shots.push_back(ShotEvent{BulletView{b.id, b.shooter, b.from, b.end, kBulletSpeed}, nowMs});
    } else if (propType == Prop_Magnet) {
        s.magnetUntil = nowMs + Snake::kPowerUpMs;  // using one while on restarts its 5 s
    } else {
        s.shieldUntil = nowMs + Snake::kPowerUpMs;
    }
    int after = s.properStatus(nowMs);
    if (after != before) events.statuses.push_back(StatusEvent{s.id, after});
    return SimResult::Ok;
}

int32_t WorldState::addFood(Vec2 point, int value, int kind, SnakeId shedder) {
    // Clamped because scattered remains can land beyond a wall. The event copies the item as the
    // store returned it, so clients get the id that is returned here.
    const FoodItem& f = _food.add(FoodItem{0, clampToField(point), value, kind, shedder});
    events.foodAdded.push_back(f);
    return f.id;
}

// Grid entries and boxes are refreshed in the same pass, so both describe the same positions. The
// dead are left out, but they still take up a slot until compact.
void WorldState::rebuildGrid() {
    _grid.begin();
    for (size_t i = 0; i < _snakes.size(); ++i) {
        Snake& s = *_snakes[i];
        if (!s.alive) continue;
        for (size_t k = 0; k < s.body.size(); ++k) _grid.add(s.body[k], static_cast<int32_t>(i), static_cast<int32_t>(k));
        s.updateBox();
    }
    _grid.finish();
}

void WorldState::tick(int64_t nowMs) {
    if (nowMs < _lastTick) nowMs = _lastTick;  // the clock never runs backwards inside a world
    _lastTick = nowMs;
    // _lastTick has moved by now, so snakeView still measures by the latest tick after the match
    // has ended.
    if (_ended) return;

    // Rounds of steps: every snake due steps once per round, then the round's contacts and eating are
    // decided on the new positions. A 46 ms tick has one round; a late tick catches up round by round.
    for (;;) {
        _due.clear();
        for (size_t i = 0; i < _snakes.size(); ++i) {
            Snake& s = *_snakes[i];
            if (!s.alive) continue;
            // With ticks of 46 ms the limit is 460 ms: an unboosted snake that is 500 ms late
            // takes one step now instead of six.
            if (s.nextStepAt < nowMs - kMaxLateTicks * std::max(1, _config.tickMs)) s.nextStepAt = nowMs;
            if (s.nextStepAt <= nowMs) _due.push_back(static_cast<int>(i));
        }
        // The loop ends because a step moves nextStepAt on by 46 or 92 ms, so sooner or later no
        // snake is due.
        if (_due.empty()) break;
        // step appends exactly one entry per due snake, in the order of _due, so entry firstStep +
        // i belongs to _due[i]. The mass correction below relies on this.
        size_t firstStep = events.steps.size();
        for (int slot : _due) step(*_snakes[static_cast<size_t>(slot)], _snakes[static_cast<size_t>(slot)]->nextStepAt, nowMs);
        rebuildGrid();
        // Lower slots are decided first. A snake killed by an earlier one in this loop no longer
        // tests its own head, and crashTest ignores it as an obstacle.
        for (int slot : _due) {
            if (_snakes[static_cast<size_t>(slot)]->alive) crashTest(slot, nowMs);
        }
        // Eating waits until the contacts are settled, so head-on meetings compare masses without
        // this round's food. Remains of snakes killed just now are already in the store and can be
        // eaten by survivors in the same round.
        for (size_t i = 0; i < _due.size(); ++i) {
            Snake& s = *_snakes[static_cast<size_t>(_due[i])];
            if (!s.alive) continue;
            eat(s, nowMs);
            // The step's entry carries the mass after the step's eating.
            events.steps[firstStep + i].mass = s.mass;
        }
    }

    // Rockets move once per tick, after all the rounds, and are tested against the positions of
    // the last one.
    updateBullets(nowMs);
    updateTimers(nowMs);
    thinkRobots(nowMs);
    refill(nowMs);
    // The grid names snakes by their place in the list: only a tick with deaths moves them. Robots born
    // now join the grid as late entries until the next round rebuilds it.
    if (compact()) rebuildGrid();
    if (_config.roomType != RoomType::Sport) fillRobots(nowMs, _config.robotFill);
    checkEnd(nowMs);
}

void WorldState::step(Snake& s, int64_t at, int64_t nowMs) {
    // Boost is decided at the step boundary: it needs mass above 62 and no shield.
    s.boosting = s.boostWanted && s.mass >= Snake::kBoostMinMass && !s.shieldOn(nowMs);
    if (!s.boosting) s.boostSteps = Snake::kBoostStepsPerFood;  // the first boosted step drops food at once
    int stepMs = s.stepMs();
    // Robots set their heading in their own decisions, so only players turn toward the target
    // here.
    if (!s.robot) {
        for (int i = turnsPerStep(stepMs); i > 0; --i) s.heading = Snake::turnToward(s.heading, s.target, Snake::kTurnStep);
    }
    Vec2 head = s.head();
    // A new head in front shifts the others back by one index, so each segment takes the place of
    // the one ahead of it without its point being touched.
    s.body.push_front(Vec2{head.x + Snake::kStepLength * std::cos(s.heading),
                           head.y + Snake::kStepLength * std::sin(s.heading)});
    if (s.boosting) {
        // Starting from a full counter, food drops at boosted steps 1, 5, 9 and so on. A snake of
        // mass 63 falls to 61 with the first drop, so its next step is not boosted unless it has
        // eaten enough meanwhile.
        if (s.boostSteps >= Snake::kBoostStepsPerFood) {
            addFood(s.body.back(), kBoostFoodValue, foodKind(s.skin, 0), s.id);
            s.mass -= kBoostCost;
            s.boostSteps = 0;
        }
        ++s.boostSteps;
    }
    // The body follows the mass: it grows by as many segments as the mass asks, shrinks by one per step.
    size_t want = static_cast<size_t>(Snake::segmentsForMass(s.mass));
    // push_front has made the body one longer, so the first pop keeps the length and the second
    // shortens it: 5 points become 6, then 5 at mass 60 or 4 at mass 59. New segments start on the
    // tail's point and spread out as the snake moves.
    if (s.body.size() > want) s.body.pop_back();
    if (s.body.size() > want) s.body.pop_back();
    while (s.body.size() < want) s.body.push_back(s.body.back());
    // Counted from the time the step was due rather than from nowMs, so late ticks do not slow the
    // snake: a step due at 1000 and made at 1030 puts the next one at 1092.
    s.nextStepAt = at + stepMs;
    events.steps.push_back(StepEvent{s.id, s.head(), s.nextStepAt, s.mass, s.properStatus(nowMs), s.boosting});
}

void WorldState::crashTest(int slot, int64_t nowMs) {
    Snake& me = *_snakes[static_cast<size_t>(slot)];
    Vec2 h = me.head();
    if (h.x - kWallMargin <= 0.f || h.x + kWallMargin >= _config.width || h.y - kWallMargin <= 0.f ||
        h.y + kWallMargin >= _config.height) {
        kill(slot, kNoSnake, DeathCause::Wall, 0, nowMs);  // walls kill even the invincible and shielded
        return;
    }
    // This spares a snake from what its own head touches. As an obstacle an invincible snake is
    // ignored further down, while a shielded one still counts and costs the other snake its life.
    if (me.invincible(nowMs) || me.shieldOn(nowMs)) return;
    for (const GearView& g : _gears) {
        if (distance2(h, g.point) <= g.killRadius * g.killRadius) {
            kill(slot, kNoSnake, DeathCause::Gear, 0, nowMs);
            return;
        }
    }
    // The first touching segment in list order (snake, then segment from the head) decides.
    int bestSlot = -1, bestSegment = 0;
    float reach2 = kContactDistance * kContactDistance;
    _grid.visit(h, kContactDistance, kContactDistance, [&](const SegmentGrid::Entry& e) {
        if (e.slot == slot) return;
        const Snake& other = *_snakes[static_cast<size_t>(e.slot)];
        if (!other.alive || other.invincible(nowMs)) return;
        if (distance2(h, e.p) > reach2) return;
        // The grid answers in cell order, so the lowest slot and then the lowest segment must be
        // searched for. Distance does not matter within reach: a head in reach counts before the
        // same snake's body, even if a body segment is nearer.
        if (bestSlot < 0 || e.slot < bestSlot || (e.slot == bestSlot && e.segment < bestSegment)) {
            bestSlot = e.slot;
            bestSegment = e.segment;
        }
    });
    if (bestSlot < 0) return;
    Snake& other = *_snakes[static_cast<size_t>(bestSlot)];
    // Touching a body is fatal whatever the masses. Head to head, this snake has no shield at this
    // point, so the other's shield and the masses decide: 80 against 90 dies, while 90 against 80
    // or 80 against 80 kills an unshielded other.
    if (bestSegment > 0) {
        kill(slot, other.id, DeathCause::Body, 0, nowMs);
    } else if (other.shieldOn(nowMs) || me.mass < other.mass) {
        kill(slot, other.id, DeathCause::HeadOn, 0, nowMs);
    } else {
        kill(bestSlot, me.id, DeathCause::HeadOn, 0, nowMs);  // a tie goes against the one touched
    }
}

void WorldState::eat(Snake& s, int64_t nowMs) {
    _eaten.clear();
    _food.within(s.head(), s.magnetOn(nowMs) ? kMagnetReach : kEatReach, _eaten);
    if (_eaten.empty()) return;
    EatEvent ev;
    ev.eater = s.id;
    // The ids were collected beforehand, so removing items here does not disturb the search. f is
    // read before remove, after which it must not be used.
    for (int32_t id : _eaten) {
        const FoodItem* f = _food.find(id);
        if (!f) continue;
        // Plain food is worth 1 to 3 and power-up codes start at 1000, so 4 separates them. A
        // power-up adds to held and gives no mass, but its id is still reported as eaten.
        if (f->value > 4) {
            ++s.held[Snake::heldIndexOfFood(f->value)];
        } else {
            s.mass += f->value;
            s.foodEaten += f->value;
            ev.massGained += f->value;
        }
        ev.foodIds.push_back(id);
        _food.remove(id);
    }
    s.maxMass = std::max(s.maxMass, s.mass);
    events.eats.push_back(std::move(ev));
}

void WorldState::kill(int slot, SnakeId murderer, DeathCause cause, int32_t bulletId, int64_t nowMs) {
    Snake& s = *_snakes[static_cast<size_t>(slot)];
    // A second kill of the same snake would double the credit, the event and the remains.
    if (!s.alive) return;
    s.alive = false;
    // Live ids are not 0, so a wall or gear death credits nobody. The same goes for a shooter that
    // died or left while its rocket was flying, though the event still names it.
    if (Snake* m = find(murderer)) ++m->kills;
    events.deaths.push_back(DeathEvent{s.id, murderer, cause, bulletId, s.robot, s.mass, s.kills, s.head()});
    recordDeparture(s);
    dropRemains(s);
}

void WorldState::recordDeparture(const Snake& s) {
    // An endless room has no match end to total up, and keeping every robot that ever died there would grow
    // without bound: its deaths and exits carry the figures instead.
    if (_config.roomType == RoomType::Endless) return;
    _departed.push_back(SnakeTotals{s.id, s.robot, false, s.mass, s.maxMass, s.kills, s.foodEaten});
}

// A snake of mass 60 has 5 segments and leaves 10 items worth 30 together, half its mass.
void WorldState::dropRemains(const Snake& s) {
    // Two items of value 3 per segment, of the skin's two kinds, scattered within +-10 units.
    for (const Vec2& p : s.body) {
        for (int which = 0; which < 2; ++which) {
            float u = static_cast<float>(_rng.unit() * kRemainsScatter - kRemainsScatter / 2);
            float v = static_cast<float>(_rng.unit() * kRemainsScatter - kRemainsScatter / 2);
            addFood(Vec2{p.x + u, p.y + v}, kRemainsValue, foodKind(s.skin, which), kNoSnake);
        }
    }
}

void WorldState::updateBullets(int64_t nowMs) {
    float hit2 = kBulletHitDistance * kBulletHitDistance;
    // No increment in the loop head: after an erase the next rocket already stands at b.
    for (size_t b = 0; b < _bullets.size();) {
        Bullet& bullet = _bullets[b];
        // The distance comes from the firing time rather than from adding up ticks, so uneven
        // ticks cause no drift.
        float flown = std::min(kBulletRange, kBulletSpeed * static_cast<float>(nowMs - bullet.firedAt) / 1000.f);
        bool done = false;
        // Test the path since the last tick in short pieces, so that a fast rocket cannot skip a head.
        float from = bullet.travelled;
        // With 0 travelled and 100 flown, the points tested are 40, 80 and 100. The body runs at
        // least once, so a rocket that has not moved yet is still tested where it stands.
        do {
            float at = std::min(flown, from + kBulletSample);
            float f = at / kBulletRange;
            Vec2 p{bullet.from.x + (bullet.end.x - bullet.from.x) * f, bullet.from.y + (bullet.end.y - bullet.from.y) * f};
            int victim = -1;
            _grid.visit(p, kBulletHitDistance, kBulletHitDistance, [&](const SegmentGrid::Entry& e) {
                // Rockets hit heads only and pass through bodies. If several heads are in reach of
                // the same point, the lowest slot is hit.
                if (e.segment != 0) return;
                const Snake& s = *_snakes[static_cast<size_t>(e.slot)];
                if (!s.alive || s.id == bullet.shooter || s.invincible(nowMs)) return;
                if (distance2(p, e.p) > hit2) return;
                if (victim < 0 || e.slot < victim) victim = e.slot;
            });
            if (victim >= 0) {
                Snake& s = *_snakes[static_cast<size_t>(victim)];
                BoomEvent boom{bullet.id, bullet.shooter, s.id, kNoSnake, p};
                if (s.shieldOn(nowMs)) {
                    // Setting 0 ends the shield at once, so the status sent below no longer has
                    // its bit, and updateTimers does not report the same ending again.
                    s.shieldUntil = 0;
                    boom.victim = kNoSnake;
                    boom.absorbedBy = s.id;
                    events.booms.push_back(boom);
                    events.statuses.push_back(StatusEvent{s.id, s.properStatus(nowMs)});
                } else {
                    events.booms.push_back(boom);
                    kill(victim, bullet.shooter, DeathCause::Rocket, bullet.id, nowMs);
                }
                done = true;
                break;
            }
            from = at;
        } while (from < flown);
        bullet.travelled = flown;
        if (done || flown >= kBulletRange) {
            _bullets.erase(_bullets.begin() + static_cast<long>(b));
        } else {
            ++b;
        }
    }
}

void WorldState::updateTimers(int64_t nowMs) {
    // Magnet and shield run out 5 s after use; a running-out is news for proper_status.
    for (auto& sp : _snakes) {
        Snake& s = *sp;
        if (!s.alive) continue;
        bool changed = false;
        // 0 stands for switched off, so a running-out is reported once; magnet and shield ending
        // in the same tick share one event.
        if (s.magnetUntil != 0 && !s.magnetOn(nowMs)) { s.magnetUntil = 0; changed = true; }
        if (s.shieldUntil != 0 && !s.shieldOn(nowMs)) { s.shieldUntil = 0; changed = true; }
        if (changed) events.statuses.push_back(StatusEvent{s.id, s.properStatus(nowMs)});
    }
}

void WorldState::thinkRobots(int64_t nowMs) {
    for (size_t i = 0; i < _snakes.size(); ++i) {
        Snake& s = *_snakes[i];
        if (!s.alive || !s.robot || s.nextThinkAt > nowMs) continue;
        // Counting from the planned time keeps the robots spread over the period: due at 1000 and
        // run at 1040, the next is at 1150. Run at 1200, 1150 has already passed, so it becomes
        // 1350 and missed decisions are dropped.
        s.nextThinkAt += RobotBrain::kThinkMs;
        if (s.nextThinkAt <= nowMs) s.nextThinkAt = nowMs + RobotBrain::kThinkMs;
        RobotBrain::think(*this, static_cast<int>(i), nowMs);
    }
}

void WorldState::refill(int64_t nowMs) {
    if (nowMs >= _nextRefillAt) {
        // Batches of 100 until the field holds its target again: a room of a hundred snakes eats far more
        // in 5 s than one batch.
        while (_food.plainCount() < _config.foodTarget) {
            // Batches are whole, so the target can be overshot: 950 items with a target of 1000
            // become 1050.
            for (int i = 0; i < kRefillCount; ++i) addFood(randomPoint(kFoodMargin), kPlainValue, _rng.below(kPlainKinds), kNoSnake);
        }
        _nextRefillAt = nowMs + kRefillMs;
    }
    if (nowMs >= _nextPowerUpAt) {
        // Five every 3 s, but a room that runs for hours does not pile them up without end.
        for (int i = 0; i < kPowerUpDrop && _food.powerUpCount() < _config.maxPowerUps; ++i) {
            Vec2 p = randomPoint(kFoodMargin);
            int code = kPowerUpCodes[_rng.below(3)];
            // The code is passed twice: as the value, by which eat recognises the type, and as the
            // kind, which selects the picture.
            addFood(p, code, code, kNoSnake);
        }
        _nextPowerUpAt = nowMs + kPowerUpMs;
    }
}

bool WorldState::compact() {
    // remove_if keeps the survivors in order, so the list order that settles contacts stays the
    // same although slots move. Callers rebuild the grid when the answer is true.
    auto dead = std::remove_if(_snakes.begin(), _snakes.end(), [](const std::unique_ptr<Snake>& s) { return !s->alive; });
    if (dead == _snakes.end()) return false;
    _snakes.erase(dead, _snakes.end());
    return true;
}

void WorldState::checkEnd(int64_t nowMs) {
    // Time is tested first: if it runs out in the tick in which the last rival dies, only timeUp
    // is reported.
    if (_config.roomType != RoomType::Endless && nowMs >= _createdAt + _config.limitMs) {
        events.timeUp = true;
        _ended = true;
        return;
    }
    if (_config.roomType == RoomType::Sport) {
        // tick has already called compact, so the size of the list is the number of live snakes.
        int alive = static_cast<int>(_snakes.size());
        // The peak tells a room that is still filling from a decided one: a single snake waiting
        // for its first rival has a peak of 1 and does not win.
        _sportPeak = std::max(_sportPeak, alive);
        if (_sportPeak >= 2 && alive <= 1) {
            events.sportDecided = true;
            events.sportWinner = alive == 1 ? _snakes.front()->id : kNoSnake;
            _ended = true;
        }
    }
}

int64_t WorldState::limitLeftMs(int64_t nowMs) const {
    if (_config.roomType == RoomType::Endless) return 0;
    return std::max<int64_t>(0, _createdAt + _config.limitMs - nowMs);
}

SnakeView WorldState::view(const Snake& s, int64_t nowMs) const {
    SnakeView v;
    v.id = s.id;
    v.robot = s.robot;
    v.nickname = s.nickname;
    v.skin = s.skin;
    v.effect = s.effect;
    // One point per segment where the segments stand now: the head's place is the first body point behind
    // the announced head, and the tail's point is repeated once to keep the count.
    v.pos.assign(s.body.begin() + 1, s.body.end());
    // A body H, A, B gives pos A, B, B and nextpos H. Bodies have at least 2 points, so something
    // is left after the head is taken out.
    v.pos.push_back(s.body.back());
    v.nextpos = s.head();
    v.nexttimeval = s.nextStepAt;
    v.mass = s.mass;
    v.unbeatMs = static_cast<int>(std::max<int64_t>(0, s.bornAt + Snake::kInvincibleMs - nowMs));
    v.properStatus = s.properStatus(nowMs);
    v.kills = s.kills;
    return v;
}

Snapshot WorldState::snapshot(int64_t nowMs) const {
    Snapshot snap;
    snap.timeval = nowMs;
    snap.roomType = _config.roomType;
    snap.width = static_cast<int>(_config.width);
    snap.height = static_cast<int>(_config.height);
    snap.limitLeftMs = static_cast<int>(limitLeftMs(nowMs));
    _food.all(snap.food);
    for (const auto& s : _snakes) {
        if (s->alive) snap.snakes.push_back(view(*s, nowMs));
    }
    snap.gears = _gears;
    for (const Bullet& b : _bullets) {
        // Worked out for the time asked, with the same formula as updateBullets, so it may lie
        // ahead of the last point tested for hits.
        float flown = std::min(kBulletRange, kBulletSpeed * static_cast<float>(nowMs - b.firedAt) / 1000.f);
        float f = flown / kBulletRange;
        Vec2 now{b.from.x + (b.end.x - b.from.x) * f, b.from.y + (b.end.y - b.from.y) * f};
        snap.bullets.push_back(BulletView{b.id, b.shooter, now, b.end, kBulletSpeed});
    }
    return snap;
}

std::vector<SnakeTotals> WorldState::totals() const {
    // Outside endless rooms, a player who died and was added again appears once per life, with the
    // ended lives first.
    std::vector<SnakeTotals> out = _departed;
    for (const auto& s : _snakes) {
        if (s->alive) out.push_back(SnakeTotals{s->id, s->robot, true, s->mass, s->maxMass, s->kills, s->foodEaten});
    }
    return out;
}

void WorldState::snakesNear(Vec2 centre, float halfWidth, float halfHeight, std::vector<SnakeId>& out) const {
    Vec2 lo{centre.x - halfWidth, centre.y - halfHeight}, hi{centre.x + halfWidth, centre.y + halfHeight};
    auto inside = [&](Vec2 p) { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; };
    for (const auto& sp : _snakes) {
        const Snake& s = *sp;
        if (!s.alive) continue;
        if (s.boxMax.x < lo.x || s.boxMin.x > hi.x || s.boxMax.y < lo.y || s.boxMin.y > hi.y) continue;
        // Both corners inside means the whole body is inside, so no segment needs checking.
        // Overlapping boxes alone prove nothing: a snake curled around the rectangle may have no
        // segment in it.
        bool near = inside(s.boxMin) && inside(s.boxMax);
        for (size_t k = 0; !near && k < s.body.size(); ++k) near = inside(s.body[k]);
        if (near) out.push_back(s.id);
    }
}

bool WorldState::nearestOtherSegment(int selfSlot, Vec2 p, float reach, Vec2& nearest) const {
    int bestSlot = -1, bestSegment = 0;
    float best2 = 0.f;
    _grid.visit(p, reach, reach, [&](const SegmentGrid::Entry& e) {
        // Robots decide before compact, so the grid can still hold snakes killed in this tick;
        // they are skipped here.
        if (e.slot == selfSlot || !_snakes[static_cast<size_t>(e.slot)]->alive) return;
        float d2 = distance2(p, e.p);
        if (d2 >= reach * reach) return;
        // The earliest snake in list order wins; within it, the nearest segment (ties: nearer the head).
        bool better = bestSlot < 0 || e.slot < bestSlot ||
                      (e.slot == bestSlot && (d2 < best2 || (d2 == best2 && e.segment < bestSegment)));
        // With slot 2 at distance 90 and slot 5 at distance 30, both in reach, the answer is slot
        // 2's segment. nearest is written only here, so it keeps its old value when the result is
        // false.
        if (better) {
            bestSlot = e.slot;
            bestSegment = e.segment;
            best2 = d2;
            nearest = e.p;
        }
    });
    return bestSlot >= 0;
}

}  // namespace sim
