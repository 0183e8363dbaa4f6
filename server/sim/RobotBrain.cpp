/*
 * Steers one robot snake per call of think(), by falling priority: walls and gears, then other
 * snakes, then food. The first danger that calls for steering ends the turn, and food is sought
 * only when none does. Decisions reach the snake through setSnakeDir() and its boost fields, and
 * robotTarget and boostStamp carry them over to later calls. Wall turns draw from the world's
 * random source, so the order in which robots think affects a replay.
 */
#include "sim/RobotBrain.h"

#include <cmath>

#include "sim/Snake.h"
#include "sim/WorldState.h"

namespace sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kRobotTurn = 1.0f;
constexpr size_t kTooLongToThink = 150;   // segments
constexpr int64_t kBoostHoldSeconds = 1;
constexpr float kEdge = 100.f;
constexpr float kGearLookout = 200.f;
constexpr float kSnakeLookout = 120.f;
constexpr float kQuarterTurn = 1.57f;     // not pi/2: the robots have always turned by this much
constexpr int kSearchDepth = 4;
constexpr int kWorthSeeking = 10;
constexpr int kRichPath = 25;
constexpr int kRichBlock = 20;
constexpr int kBlockWeighted = 2;
constexpr float kCell = 100.f;
constexpr double kSeekCone = 0.5;         // cos 60 degrees
// Grid steps of the eight directions: row (y), column (x). Index i and (i + 4) mod 8 are opposite.
constexpr int kRowStep[8] = {1, 1, 1, 0, -1, -1, -1, 0};
// Index k points at 45 * (k + 1) degrees: 0 is one row and one column up, 7 is one column up
// alone.
constexpr int kColStep[8] = {1, 0, -1, -1, -1, 0, 1, 1};

// The search keeps one cell of margin on the low side and two on the high side of the grid.
bool searchable(const WorldState& world, int row, int column) {
    const FoodField& f = world.food();
    return row >= 1 && column >= 1 && row <= f.rows() - 3 && column <= f.columns() - 3;
}
}  // namespace

// robotTarget remembers the full direction wanted, so that think() can go on turning on later
// calls, while target gets only the heading reached so far.
void RobotBrain::setSnakeDir(Snake& s, float target) {
    s.robotTarget = target;
    s.heading = Snake::turnToward(s.heading, target, kRobotTurn);
    s.target = s.heading;
}

void RobotBrain::think(WorldState& world, int slot, int64_t nowMs) {
    Snake& s = *world.snakes()[static_cast<size_t>(slot)];
    if (s.body.size() > kTooLongToThink) return;
    int64_t seconds = nowMs / 1000;
    // With a stamp of 10 the flag survives second 11 and is cleared at 12. The unsigned cast makes
    // a stamp later than now count as long past.
    if (static_cast<uint64_t>(seconds - s.boostStamp) > static_cast<uint64_t>(kBoostHoldSeconds)) s.boostWanted = false;
    if (s.robotTarget != 0.f) setSnakeDir(s, s.robotTarget);
    if (wallCondition(world, s)) return;
    // Under a shield the robot goes for food without steering away from other snakes.
    if (s.shieldOn(nowMs)) {
        foodCondition(world, s, nowMs);
        return;
    }
    world.applyPowerUp(s, Prop_Shield, nowMs);  // refused quietly when none is held
    world.applyPowerUp(s, Prop_Bullet, nowMs);
    if (!snakeCondition(world, slot)) foodCondition(world, s, nowMs);
}

int RobotBrain::wallCondition(WorldState& world, Snake& s) {
    Vec2 h = s.head();
    const WorldConfig& cfg = world.config();
    const float pi = static_cast<float>(kPi);
    float lo = 0.f, hi = 0.f;
    // Each range is the half circle facing away from that wall. The x walls are tested first, so
    // they decide in a corner.
    if (h.x < kEdge) { lo = -pi / 2; hi = pi / 2; }
    else if (h.x > cfg.width - kEdge) { lo = pi / 2; hi = 3 * pi / 2; }
    else if (h.y < kEdge) { lo = 0.f; hi = pi; }
    else if (h.y > cfg.height - kEdge) { lo = -pi; hi = 0.f; }
    // The bounds stay equal only when no wall is near.
    if (lo != hi) {
        setSnakeDir(s, world.rng().range(lo, hi));
        return 1;
    }
    const GearView* threat = nullptr;
    float best = kGearLookout;
    for (const GearView& g : world.gears()) {
        // Distance to the rim of the deadly circle, not to its centre: a gear 260 away with a kill
        // radius of 80 counts as 180, inside the lookout. It is negative within the circle.
        float clearance = std::hypot(g.point.x - h.x, g.point.y - h.y) - g.killRadius;
        if (clearance < best) {
            best = clearance;
            threat = &g;
        }
    }
    if (!threat) return 0;
    steerAround(s, threat->point);
    return 1;
}

void RobotBrain::steerAround(Snake& s, Vec2 threat) {
    Vec2 p = s.head();
    double dx = threat.x - p.x, dy = threat.y - p.y;
    double h = s.heading;
    float dir = s.heading;
    // A positive dot product with the heading means ahead; the same test against the heading plus
    // a quarter turn tells the side. Heading 0 with a threat at (10, 5) from the head turns to
    // -1.57. A threat behind leaves the heading, which still replaces any older robotTarget.
    if (dx * std::cos(h) + dy * std::sin(h) > 0) {  // ahead
        double h1 = h + kQuarterTurn;
        dir = dx * std::cos(h1) + dy * std::sin(h1) > 0 ? s.heading - kQuarterTurn : s.heading + kQuarterTurn;
    }
    setSnakeDir(s, dir);
}

int RobotBrain::snakeCondition(WorldState& world, int slot) {
    Snake& s = *world.snakes()[static_cast<size_t>(slot)];
    Vec2 nearest;
    if (!world.nearestOtherSegment(slot, s.head(), kSnakeLookout, nearest)) return 0;
    steerAround(s, nearest);
    return 1;
}

// Returns the richest sum along a path of up to depth cells, this one included. On entry dir is
// the direction of arrival; on return it is the best first step, unchanged if no neighbour offers
// anything. From depth 4 at most 1 + 7 + 49 + 343 = 400 cells are visited, and each further level
// multiplies the work by about seven.
int RobotBrain::maxFoodMass(const WorldState& world, int& dir, int row, int column, int depth) {
    if (!searchable(world, row, column)) return 0;
    int here = world.food().gridValue(row, column);
    if (depth < 2) return here;
    int best = 0, bestDir = dir;
    for (int k = 0; k < 8; ++k) {
        // Skips the step straight back to the cell the path came from.
        if ((k + 4) % 8 == dir) continue;
        // A copy, because the recursive call overwrites the direction it is given.
        int childDir = k;
        int child = maxFoodMass(world, childDir, row + kRowStep[k], column + kColStep[k], depth - 1);
        if (child > best) {
            best = child;
            bestDir = k;
        }
    }
    dir = bestDir;
    return here + best;
}

int RobotBrain::goodFood(const WorldState& world, const Snake& s, Vec2& target) {
    Vec2 h = s.head();
    int row = static_cast<int>(h.y / kCell);
    int column = static_cast<int>(h.x / kCell);
    double degrees = s.heading * 180.0 / kPi;
    double a = degrees > 0 ? degrees : 360.0 + degrees;  // (0, 360], counter-clockwise
    // A heading of 0 became 360 above, which divides to 8; the modulo brings it back to 0.
    int dir = static_cast<int>(std::floor(a / 45.0)) % 8;
    int total = maxFoodMass(world, dir, row, column, kSearchDepth);
    // Also the way out when the head's own cell is outside the searchable area, since the total is
    // then 0.
    if (total < kWorthSeeking) return 0;
    int r1 = row + kRowStep[dir], c1 = column + kColStep[dir];
    const FoodField& f = world.food();
    float m = static_cast<float>(f.gridValue(r1, c1));
    // Cell centres weighted by their values: 10 in column 3 and 30 in column 4 give (35 + 135) /
    // 40 = 4.25, so x is 425.
    float sx = static_cast<float>(m * (c1 + 0.5)), sy = static_cast<float>(m * (r1 + 0.5));
    for (int k = 0; k < 8; ++k) {
        int r = r1 + kRowStep[k], c = c1 + kColStep[k];
        if (!searchable(world, r, c)) continue;
        int v = f.gridValue(r, c);
        m += v;
        sx += static_cast<float>(v * (c + 0.5));
        sy += static_cast<float>(v * (r + 0.5));
    }
    // An almost empty block takes the cell's centre instead, which also avoids dividing by zero.
    if (m >= kBlockWeighted) {
        target = Vec2{sx / m * kCell, sy / m * kCell};
    } else {
        target = Vec2{(c1 + 0.5f) * kCell, (r1 + 0.5f) * kCell};
    }
    // 1 means worth steering to; 2 means rich enough for foodCondition() to try the magnet and
    // renew the boost stamp as well.
    if (total >= kRichPath) return 2;
    return m < kRichBlock ? 1 : 2;
}

int RobotBrain::foodCondition(WorldState& world, Snake& s, int64_t nowMs) {
    Vec2 target;
    int q = goodFood(world, s, target);
    if (q == 0) {
        s.boostWanted = false;
        return 0;
    }
    Vec2 h = s.head();
    float a = (target.x == h.x && target.y == h.y) ? 0.f : std::atan2(target.y - h.y, target.x - h.x);
    // The sum is the cosine of the angle between the two directions, so wrap-around needs no care:
    // 170 and -170 degrees are 20 apart. The robot turns only for food more than 60 degrees off
    // its heading.
    if (std::cos(a) * std::cos(s.heading) + std::sin(a) * std::sin(s.heading) < kSeekCone) setSnakeDir(s, a);
    if (q == 1) return 1;
    if (!s.magnetOn(nowMs)) world.applyPowerUp(s, Prop_Magnet, nowMs);
    s.boostStamp = nowMs / 1000;
    return 1;
}

}  // namespace sim
