/*
 * Steers a computer-driven snake by rules tried in order of urgency. Rules that want a turn go
 * through setSnakeDir, which keeps the wanted heading in _targetDir and moves _radian toward it by
 * a limited step; as the target outlives the tick, later ticks go on with an unfinished turn. Food
 * is found by a path search over the map's food grid, whose best first step is then refined into a
 * point to head for.
 */
#include "game/RobotSnake.h"

#include <cmath>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "game/SingleMap.h"

using engine::Vec2;

namespace {

using game::kPiF;
constexpr float kNoTarget = 0.f;
constexpr double kAheadCosine = 0.5;  // a target more than 60 degrees off the heading calls for a turn
constexpr int kDirections = 8;
constexpr float kOctantDegrees = 45.f;
constexpr int kRichBlockMinimum = 2;  // below this the block's centre of mass is not worth computing
constexpr float kCellSize = static_cast<float>(SingleMap::kGridCellSize);

}  // namespace

// Step k points (k + 1) * 45 degrees counter-clockwise from +x: step 0 goes one row up and one
// column right, 45 degrees, and step 7 only one column right, a full turn.
const int RobotSnake::kRowStep[8] = {1, 1, 1, 0, -1, -1, -1, 0};
const int RobotSnake::kColumnStep[8] = {1, 0, -1, -1, -1, 0, 1, 1};

RobotSnake::RobotSnake() {
    _targetDir = 0.f;
    _boostStamp = 0;
    _radian = 0.f;
}

RobotSnake::~RobotSnake() = default;

void RobotSnake::resetToNew() {
    SingleSnake::resetToNew();
    _targetDir = 0.f;
    _boostStamp = 0;
    _radian = 0.f;
}

int64_t RobotSnake::nowSeconds() { return engine::Clock::timeOfDay().seconds; }

float RobotSnake::headHeading() const {
    return _body.empty() ? 0.f : _body[0]->getRotation() / -game::kHalfTurnDegrees * kPiF;
}

Vec2 RobotSnake::headPosition() const { return _body.empty() ? Vec2() : _body[0]->getPosition(); }

int RobotSnake::RobotSnakeGo() {
    if (static_cast<int>(_body.size()) > kMaxThinkingSegments) return 0;
    // The unsigned cast makes a clock set back count as a long time, so the speed is released then
    // too. With a stamp of 100 it is kept at 101 and released at 102.
    if (static_cast<uint64_t>(nowSeconds() - _boostStamp) > 1) setSpeed(false);
    if (_targetDir != kNoTarget) setSnakeDir(_targetDir);

    int acted = WallCondition();
    if (acted != 0) return acted;
    // With a shield up, other snakes are not avoided and no further shield or bullet is used;
    // edges and gears, tested above, still count.
    if (getShield()) return FoodCondition();

    if (_map) {
        _map->useProper(_userId, game::kPropShield);
        _map->useProper(_userId, game::kPropBullet);
    }
    acted = SnakeCondition();
    if (acted == 0) acted = FoodCondition();
    return acted;
}

void RobotSnake::setSnakeDir(float target) {
    _targetDir = target;
    // The limit holds per call, not per tick: from 0 toward 2.5 three calls give 1.0, 2.0 and 2.5,
    // and a tick that resumes an old turn and then meets a threat steers twice.
    _radian = turnToward(_radian, target, kTurnLimit);
}

void RobotSnake::avoid(const Vec2& point) {
    Vec2 head = headPosition();
    // The side test and the turn are worked out in double precision: with 1.57 rounded to a float the line
    // that splits left from right moves, and a threat a hair right of dead ahead would switch sides.
    double h = headHeading();
    double dx = point.x - head.x;
    double dy = point.y - head.y;
    double direction = h;
    // The sign of the dot product with the heading tells ahead from behind; the same test against
    // the heading turned by kSideTurn tells left from right. At heading 0 a threat at (10, 5) is
    // ahead and left, so the new target is -1.57.
    if (dx * std::cos(h) + dy * std::sin(h) > 0) {
        double h1 = h + kSideTurn;
        bool onLeft = dx * std::cos(h1) + dy * std::sin(h1) > 0;
        direction = onLeft ? h - kSideTurn : h + kSideTurn;
    }
    setSnakeDir(static_cast<float>(direction));
}

int RobotSnake::WallCondition() {
    Vec2 head = headPosition();
    float lo = 0.f, hi = 0.f;
    bool edge = true;
    // Each range is the half circle pointing away from that edge: at the left one, -pi/2 to pi/2,
    // where the cosine is positive. x is tested first, so in a corner the x edge decides.
    if (head.x < kEdge) {
        lo = -kPiF / 2, hi = kPiF / 2;
    } else if (head.x > kFarEdge) {
        lo = kPiF / 2, hi = 3 * kPiF / 2;
    } else if (head.y < kEdge) {
        lo = 0.f, hi = kPiF;
    } else if (head.y > kFarEdge) {
        lo = -kPiF, hi = 0.f;
    } else {
        edge = false;
    }
    if (edge) {
        double u = engine::Random::shared().real(0.0, 1.0);
        setSnakeDir(static_cast<float>(lo + u * (hi - lo)));
        return 1;
    }

    if (!_map) return 0;
    engine::Node* threat = nullptr;
    float best = kThreatDistance;
    for (int i = 0; i < _map->getGearNum(); ++i) {
        engine::Node* gear = _map->getChildByTag(SingleMap::kGearTagBase + i);
        if (!gear) continue;
        // Measured from the gear's rim, with half its box width as the radius: a gear 200 wide
        // whose centre is 280 away has a clearance of 180 and is a threat.
        float clearance = getTwoPosDist(gear->getPosition(), head) - 0.5f * gear->getBoundingBox().size.width;
        if (clearance < best) {
            best = clearance;
            threat = gear;
        }
    }
    if (!threat) return 0;
    avoid(threat->getPosition());
    return 1;
}

int RobotSnake::SnakeCondition() {
    if (!_map) return 0;
    Vec2 head = headPosition();
    for (const engine::RefPtr<SingleSnake>& other : _map->getSingleSnake()) {
        if (other->getUserId() == _userId) continue;
        // MinDistancePointToSnake, less the segments that cannot be the nearest of a threat: a distance is
        // never below |dx| or |dy| (the square root of a float's rounded square is that float), so a
        // segment that far off along either axis is not within reach and never the nearest one within it.
        float best = kSnakeThreat;
        Vec2 nearest;
        for (const engine::Sprite* segment : other->getBody()) {
            const Vec2& at = segment->getPosition();
            float dx = head.x - at.x;
            float dy = head.y - at.y;
            if (std::fabs(dx) >= kSnakeThreat || std::fabs(dy) >= kSnakeThreat) continue;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                nearest = at;
            }
        }
        // The first snake within reach ends the rule, even if a later one in the list is closer.
        if (best < kSnakeThreat) {
            avoid(nearest);
            return 1;
        }
    }
    return 0;
}

// With no segment nearer than kNoSegment, as for an empty body, that value is returned and
// `nearest` is left untouched.
float RobotSnake::MinDistancePointToSnake(const Vec2& point, SingleSnake* snake, Vec2& nearest) {
    float best = kNoSegment;
    for (engine::Sprite* segment : snake->getBody()) {
        float d = getTwoPosDist(point, segment->getPosition());
        if (d < best) {
            best = d;
            nearest = segment->getPosition();
        }
    }
    return best;
}

float RobotSnake::getTwoPosDist(Vec2 a, Vec2 b) const {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float RobotSnake::getTwoPosRadian(const Vec2& a, const Vec2& b) const {
    if (a.x == b.x && a.y == b.y) return 0.f;
    return std::atan2(b.y - a.y, b.x - a.x);
}

// `depth` counts cells, this one included, so a depth of 4 looks three steps ahead, along at most
// 7 * 7 * 7 paths. On equal mass the lower step index wins, and if no branch holds food `dir`
// stays the incoming step.
int RobotSnake::MaxFoodMass(int& dir, int row, int col, int** grid, int depth) {
    if (row < kGridFirst || row > kGridLast || col < kGridFirst || col > kGridLast) return 0;
    int here = grid[row][col];
    if (depth < 2) return here;
    int best = 0;
    int bestDir = dir;
    for (int k = 0; k < kDirections; ++k) {
        if ((k + 4) % kDirections == dir) continue;
        int childDir = k;
        int child = MaxFoodMass(childDir, row + kRowStep[k], col + kColumnStep[k], grid, depth - 1);
        if (child > best) {
            best = child;
            bestDir = k;
        }
    }
    dir = bestDir;
    return here + best;
}

int RobotSnake::GoodFoodContion(Vec2& target) {
    if (!_map || _body.empty()) return 0;
    std::vector<std::vector<int>>& cells = _map->getFoodGrid();
    int* grid[SingleMap::kGridCells];
    for (int r = 0; r < SingleMap::kGridCells; ++r) grid[r] = cells[static_cast<size_t>(r)].data();

    Vec2 head = headPosition();
    int row = static_cast<int>(head.y / kCellSize);
    int col = static_cast<int>(head.x / kCellSize);
    float rotation = _body[0]->getRotation();
    // Clockwise degrees become counter-clockwise ones: a rotation of 90 gives 270, octant 6. The
    // second modulo lifts negative octants, as for 405, which gives -45, octant -1 and then 7.
    float a = rotation < 0 ? -rotation : 360.f - rotation;
    int dir = (static_cast<int>(std::floor(a / kOctantDegrees)) % kDirections + kDirections) % kDirections;

    int total = MaxFoodMass(dir, row, col, grid, kSearchDepth);
    // A head outside cells 1 to 30 scores 0 and leaves here, so r1 and c1 stay within 0 to 31.
    if (total < kWorthFollowing) return 0;

    int r1 = row + kRowStep[dir];
    int c1 = col + kColumnStep[dir];
    // Sums for the centre of mass of the three by three block around the first step, in cell
    // units, with 0.5 added for cell centres. Masses of 3 in column 4 and 1 in column 5 give (3 *
    // 4.5 + 1 * 5.5) / 4 = 4.75.
    float m = static_cast<float>(grid[r1][c1]);
    float sx = static_cast<float>(m * (c1 + 0.5));
    float sy = static_cast<float>(m * (r1 + 0.5));
    for (int k = 0; k < kDirections; ++k) {
        int r = r1 + kRowStep[k];
        int c = c1 + kColumnStep[k];
        if (r < kGridFirst || r > kGridLast || c < kGridFirst || c > kGridLast) continue;
        int v = grid[r][c];
        m += static_cast<float>(v);
        sx += static_cast<float>(v * (c + 0.5));
        sy += static_cast<float>(v * (r + 0.5));
    }
    // The block can be empty when the path's food lies wholly in its last cell; this test then
    // also prevents a division by zero.
    if (m >= kRichBlockMinimum)
        target = Vec2(sx / m * kCellSize, sy / m * kCellSize);
    else
        target = Vec2(static_cast<float>((c1 + 0.5) * kCellSize), static_cast<float>((r1 + 0.5) * kCellSize));

    if (total >= kRichPath) return 2;
    return m < kRichBlock ? 1 : 2;
}

int RobotSnake::FoodCondition() {
    Vec2 target(0.f, 0.f);
    int quality = GoodFoodContion(target);
    if (quality == 0) {
        setSpeed(false);
        return 0;
    }
    float a = getTwoPosRadian(headPosition(), target);
    float h = headHeading();
    // The sum is the cosine of the angle between heading and target, so no wrapping of angles is
    // needed.
    if (std::cos(a) * std::cos(h) + std::sin(a) * std::sin(h) < kAheadCosine) setSnakeDir(a);
    if (quality == 1) return 1;
    if (!getEatDistanse() && _map) _map->useProper(_userId, game::kPropMagnet);
    // Renewed for rich food alone; a fresh stamp keeps the next ticks from releasing the speed.
    _boostStamp = nowSeconds();
    return 1;
}
