/*
 * Does the arithmetic of a single snake: body length from mass, the limited turn, the places in
 * held and the box around the body. It reads no clock; the time comes in as an argument.
 */
#include "sim/Snake.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kMinBodyPoints = 2;
}  // namespace

int Snake::segmentsForMass(int mass) {
    // Integer division: mass 60 to 71 gives 5 segments, and from mass 35 down it stays at 2.
    return std::max(kMinBodyPoints, mass / kMassPerSegment);
}

float Snake::turnToward(float heading, float target, float step) {
    float d = heading - target;
    // Angles may lie on both sides of the seam at pi: heading 3.0 and target -3.0 give d = 6.0 but
    // m = 0.28, so the heading grows and wraps.
    double m = d > kPi ? 2 * kPi - d : (d < -kPi ? d + 2 * kPi : std::fabs(d));
    if (m <= step) return target;
    bool decrease = d < -kPi || (d > 0 && d < kPi);
    float h = decrease ? heading - step : heading + step;
    if (h < -kPi) h += static_cast<float>(2 * kPi);
    if (h > kPi) h -= static_cast<float>(2 * kPi);
    return h;
}

int Snake::heldIndex(int propType) {
    switch (propType) {
        case Prop_Bullet: return 0;
        case Prop_Magnet: return 1;
        case Prop_Shield: return 2;
        default: return -1;
    }
}

int Snake::heldIndexOfFood(int foodCode) {
    if (foodCode == kFoodMagnet) return 1;
    if (foodCode == kFoodBullet) return 0;
    return 2;
}

void Snake::updateBox() {
    boxMin = boxMax = body.front();
    for (const Vec2& p : body) {
        boxMin.x = std::min(boxMin.x, p.x);
        boxMin.y = std::min(boxMin.y, p.y);
        boxMax.x = std::max(boxMax.x, p.x);
        boxMax.y = std::max(boxMax.y, p.y);
    }
}

int Snake::properStatus(int64_t now) const {
    return (magnetOn(now) ? kStatusMagnet : 0) | (shieldOn(now) ? kStatusShield : 0);
}

}  // namespace sim
