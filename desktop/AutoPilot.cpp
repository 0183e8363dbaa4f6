#include "AutoPilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "GameLaunch.h"
#include "SinglePlayScene.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "engine/backend/Backend.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/widget/Menu.h"
#include "engine/widget/MenuItem.h"
#include "engine/widget/MenuItemToggle.h"
#include "game/ControlBt.h"
#include "game/GameOverLayer.h"
#include "game/GameValues.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"

namespace desktop {

namespace {

using engine::Vec2;

constexpr float kPi = game::kPiF;
constexpr float kWallCaution = 320.f;     // closer than this to a wall, the pilot wants the middle
constexpr float kStickReach = 0.9f;       // how far out on the ring the finger holds the knob
constexpr int kPilotPriority = -100;      // decides before the world moves

// The fan of headings tried each frame and how each is followed: the snake turns toward it a quarter radian
// per frame (as the map steers the player) at its own speed, for about two thirds of a second.
constexpr int kHeadings = 32;
constexpr float kTurnPerFrame = SingleSnake::kTurnStep;
constexpr float kFrameSeconds = 1.f / 60.f;
constexpr int kLookFrames = 40;
constexpr int kCheckEvery = 4;
// What counts as clear: a head is caught within 34 units of another snake's sprite and 17 of a wall.
constexpr float kBodyClearance = SingleMap::kContactDistance + 26.f;
constexpr float kHeadClearance = SingleMap::kContactDistance + 50.f;  // heads move: keep further off
constexpr float kWallClearance = SingleMap::kWallMargin + 60.f;
constexpr float kRocketClearance = SingleMap::kBulletHitDistance + 30.f;
constexpr float kNearRange = 450.f;       // sprites farther than this cannot be reached within the look-ahead
// Company: snakes whose heads lie this close across and up or down count as around the pilot; a little
// less than half of what the 1280 x 720 screen shows, so that their bodies are in the picture too.
constexpr float kCompanyAcross = 540.f;
constexpr float kCompanyUpDown = 290.f;
constexpr int kCompanyWanted = 3;
constexpr float kFoodRange = 900.f;       // food farther than this is not worth a detour
// A rocket is fired only when the head it is meant for, carried on along its own heading, passes this close
// to the rocket's line of flight: well inside the rocket's reach of 52, since the target may still turn.
constexpr float kShotMiss = SingleMap::kBulletHitDistance * 0.6f;
constexpr int kReplayAfterFrames = 30;    // let the panel show for half a second before pressing replay

Vec2 fieldCentre() { return Vec2(SingleMap::kFieldSize / 2, SingleMap::kFieldSize / 2); }

float wrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

float turnToward(float heading, float target) {
    float d = wrapAngle(target - heading);
    if (std::fabs(d) <= kTurnPerFrame) return target;
    return wrapAngle(heading + (d > 0 ? kTurnPerFrame : -kTurnPerFrame));
}

// A sprite of another snake near enough to matter; heads are predicted along their heading.
struct Obstacle {
    Vec2 position;
    Vec2 velocity;  // units per second; zero for body sprites, which follow a path already laid
    float clearance;
};

struct Rocket {
    Vec2 position;
    Vec2 velocity;
};

struct Surroundings {
    std::vector<Obstacle> obstacles;
    std::vector<Rocket> rockets;
};

Surroundings survey(SingleMap* map, const SingleSnake* player, const Vec2& head) {
    Surroundings s;
    for (const engine::RefPtr<SingleSnake>& other : map->getSingleSnake()) {
        if (other.get() == player) continue;
        const auto& body = other->getBody();
        for (size_t k = 0; k < body.size(); ++k) {
            Vec2 p = body[k]->getPosition();
            if (p.distance(head) > kNearRange) continue;
            Obstacle o{p, Vec2(), kBodyClearance};
            if (k == 0) {
                o.velocity = Vec2::forAngle(other->getRadian()) * static_cast<float>(other->getMoveSpeed());
                o.clearance = kHeadClearance;
            }
            s.obstacles.push_back(o);
        }
    }
    int playerId = player->getUserId();
    for (int tag : map->getBulletId()) {
        engine::Node* rocket = map->getChildByTag(tag);
        if (!rocket || foodLayer::foodValue(rocket) == playerId) continue;
        // The rocket's picture points up: its rotation is the heading's engine rotation plus 90 degrees.
        float heading = (90.f - rocket->getRotation()) * kPi / game::kHalfTurnDegrees;
        s.rockets.push_back({rocket->getPosition(), Vec2::forAngle(heading) * SingleMap::kBulletSpeed});
    }
    return s;
}

// The worst margin met while following `target` from the current heading: negative means a crash or a hit.
float followMargin(const Surroundings& s, Vec2 head, float heading, float target, float speed, float field) {
    float worst = std::numeric_limits<float>::max();
    // The direction turns by whole quarter radians until the last, partial turn lands on the target, so it
    // is rotated step by step rather than taken from sine and cosine each frame.
    static const float kStepCos = std::cos(kTurnPerFrame);
    static const float kStepSin = std::sin(kTurnPerFrame);
    Vec2 direction = Vec2::forAngle(heading);
    for (int f = 1; f <= kLookFrames; ++f) {
        float next = turnToward(heading, target);
        if (next == target) {
            if (heading != target) direction = Vec2::forAngle(target);
        } else {
            float side = wrapAngle(next - heading) > 0 ? 1.f : -1.f;
            direction = Vec2(direction.x * kStepCos - side * direction.y * kStepSin,
                             side * direction.x * kStepSin + direction.y * kStepCos);
        }
        heading = next;
        head = head + direction * (speed * kFrameSeconds);
        if (f % kCheckEvery != 0) continue;
        float t = f * kFrameSeconds;
        float wall = std::min(std::min(head.x, head.y), std::min(field - head.x, field - head.y));
        worst = std::min(worst, wall - kWallClearance);
        for (const Obstacle& o : s.obstacles)
            worst = std::min(worst, head.distance(o.position + o.velocity * t) - o.clearance);
        for (const Rocket& r : s.rockets)
            worst = std::min(worst, head.distance(r.position + r.velocity * t) - kRocketClearance);
    }
    return worst;
}

// Where the pilot would go with nothing in the way: toward company, then the richest food near it.
float wantedAngle(SingleMap* map, const SingleSnake* player, const Vec2& head, float heading) {
    float edge = std::min(std::min(head.x, head.y),
                          std::min(SingleMap::kFieldSize - head.x, SingleMap::kFieldSize - head.y));
    if (edge < kWallCaution) return (fieldCentre() - head).angle();

    // Company: the pilot wants the others on screen. With fewer of them near than around the most crowded
    // snake, it heads for that snake (the nearest of equally crowded ones).
    const auto& snakes = map->getSingleSnake();
    auto crowdAt = [&](const Vec2& p) {
        int count = 0;
        for (const engine::RefPtr<SingleSnake>& other : snakes)
            if (other.get() != player && !other->getBody().empty()) {
                Vec2 d = other->getBody()[0]->getPosition() - p;
                if (std::fabs(d.x) <= kCompanyAcross && std::fabs(d.y) <= kCompanyUpDown) ++count;
            }
        return count;
    };
    int here = crowdAt(head);
    const SingleSnake* busiest = nullptr;
    int busiestCrowd = 0;
    float busiestDistance = 0.f;
    for (const engine::RefPtr<SingleSnake>& held : snakes) {
        const SingleSnake* other = held.get();
        if (other == player || other->getBody().empty()) continue;
        Vec2 p = other->getBody()[0]->getPosition();
        int crowd = crowdAt(p);
        float d = p.distance(head);
        if (crowd > busiestCrowd || (crowd == busiestCrowd && busiest && d < busiestDistance)) {
            busiest = other;
            busiestCrowd = crowd;
            busiestDistance = d;
        }
    }
    if (busiest && here < std::min(busiestCrowd, kCompanyWanted))
        return (busiest->getBody()[0]->getPosition() - head).angle();

    float best = -1.f;
    float angle = heading;
    if (SingleFood* food = map->getSingleFood()) {
        for (engine::Node* item : food->getChildren()) {
            Vec2 p = item->getPosition();
            // Food hard by a wall is not worth the turn back.
            if (p.x < kWallCaution || p.y < kWallCaution || p.x > SingleMap::kFieldSize - kWallCaution ||
                p.y > SingleMap::kFieldSize - kWallCaution)
                continue;
            float d = head.distance(p);
            if (d > kFoodRange) continue;
            // Remains (value 3) and power-ups are worth a longer way than a crumb.
            int value = std::min(foodLayer::foodValue(item), 3);
            float score = static_cast<float>(std::max(value, 1)) / (d + 20.f);
            if (score > best) {
                best = score;
                angle = (p - head).angle();
            }
        }
    }
    return angle;
}

// Whether a rocket fired now along `heading` would meet another snake's head within its range. Each head is
// carried on at its own heading and speed; the rocket flies straight from the player's head.
bool rocketWouldHit(SingleMap* map, const SingleSnake* player, const Vec2& head, float heading) {
    const Vec2 rocket = Vec2::forAngle(heading) * SingleMap::kBulletSpeed;
    const float flight = SingleMap::kBulletRange / SingleMap::kBulletSpeed;
    for (const engine::RefPtr<SingleSnake>& other : map->getSingleSnake()) {
        // A snake still invincible from its creation cannot be hit.
        if (other.get() == player || other->getBody().empty() || other->getUnBeat()) continue;
        const Vec2 gap = other->getBody()[0]->getPosition() - head;
        const Vec2 closing = Vec2::forAngle(other->getRadian()) * static_cast<float>(other->getMoveSpeed()) - rocket;
        // The gap is gap + closing * t; its closest approach during the flight.
        const float rate = closing.dot(closing);
        const float t = rate > 0.f ? std::min(std::max(-gap.dot(closing) / rate, 0.f), flight) : 0.f;
        if ((gap + closing * t).length() < kShotMiss) return true;
    }
    return false;
}

// Whether one of the player's own rockets is still flying: the next waits for it, or a target in line
// would draw every rocket held on successive frames.
bool ownRocketInFlight(SingleMap* map, const SingleSnake* player) {
    for (int tag : map->getBulletId()) {
        engine::Node* rocket = map->getChildByTag(tag);
        if (rocket && foodLayer::foodValue(rocket) == player->getUserId()) return true;
    }
    return false;
}

// An online snake's heading, read off its drawn head (engine rotations are clockwise degrees).
float drawnHeading(const GMSnake* snake) { return -snake->getBody()[0]->getRotation() * kPi / 180.f; }

Surroundings surveyOnline(MapCreate* map, const GMSnake* player, const Vec2& head) {
    Surroundings s;
    for (GMSnake* other : map->getSnakeSp()) {
        if (other == player || other->getBody().empty()) continue;
        const auto& body = other->getBody();
        for (size_t k = 0; k < body.size(); ++k) {
            Vec2 p = body[k]->getPosition();
            if (p.distance(head) > kNearRange) continue;
            Obstacle o{p, Vec2(), kBodyClearance};
            if (k == 0) {
                o.velocity = Vec2::forAngle(drawnHeading(other)) * static_cast<float>(SingleSnake::kNormalSpeed);
                o.clearance = kHeadClearance;
            }
            s.obstacles.push_back(o);
        }
    }
    for (int tag : map->getBulletId()) {
        engine::Node* rocket = map->getChildByTag(tag);
        if (!rocket || foodLayer::foodValue(rocket) == player->getUserId()) continue;
        float heading = (90.f - rocket->getRotation()) * kPi / 180.f;
        s.rockets.push_back({rocket->getPosition(), Vec2::forAngle(heading) * SingleMap::kBulletSpeed});
    }
    return s;
}

// Online the pilot keeps off the walls and goes for the best food near it.
float wantedAngleOnline(MapCreate* map, const Vec2& head, float heading) {
    const Vec2 field = map->getFieldSize();
    float edge = std::min(std::min(head.x, head.y), std::min(field.x - head.x, field.y - head.y));
    if (edge < kWallCaution) return (field * 0.5f - head).angle();
    float best = -1.f;
    float angle = heading;
    if (foodLayer* food = map->getFoodLayer()) {
        for (engine::Node* item : food->getChildren()) {
            if (item->getTag() == engine::Node::kInvalidTag) continue;  // gears, and food already eaten
            Vec2 p = item->getPosition();
            if (p.x < kWallCaution || p.y < kWallCaution || p.x > field.x - kWallCaution ||
                p.y > field.y - kWallCaution)
                continue;
            float d = head.distance(p);
            if (d > kFoodRange) continue;
            int value = std::min(foodLayer::foodValue(item), 3);
            float score = static_cast<float>(std::max(value, 1)) / (d + 20.f);
            if (score > best) {
                best = score;
                angle = (p - head).angle();
            }
        }
    }
    return angle;
}

// Among the clear headings the one nearest to the wanted one; with none clear, the least bad. `anyClear` says
// which of the two it is.
float steerAround(const Surroundings& around, Vec2 head, float heading, float wanted, float speed, float field,
                  bool& anyClear) {
    float bestClear = wanted, bestClearTurn = std::numeric_limits<float>::max();
    float leastBad = heading, leastBadMargin = -std::numeric_limits<float>::max();
    anyClear = false;
    for (int i = 0; i <= kHeadings; ++i) {
        // The wanted heading itself first, then the fan around the field.
        float candidate = i == 0 ? wanted : wrapAngle(-kPi + 2 * kPi * (i - 1) / kHeadings);
        float margin = followMargin(around, head, heading, candidate, speed, field);
        if (margin >= 0) {
            float turn = std::fabs(wrapAngle(candidate - wanted));
            if (turn < bestClearTurn) {
                bestClearTurn = turn;
                bestClear = candidate;
                anyClear = true;
            }
        }
        if (margin > leastBadMargin) {
            leastBadMargin = margin;
            leastBad = candidate;
        }
    }
    return anyClear ? bestClear : leastBad;
}

}  // namespace

void AutoPilot::start() {
    if (_running) return;
    _running = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, kPilotPriority, false,
                                                                    [this](float) { tick(); });
}

void AutoPilot::stop() {
    if (!_running) return;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    _running = false;
}

bool AutoPilot::chooseAngle(SingleMap* map, float& angle) {
    Decision decision;
    if (!decide(map, decision)) return false;
    angle = decision.angle;
    return true;
}

bool AutoPilot::decide(SingleMap* map, Decision& decision) {
    SingleSnake* player = map ? map->getPlayerSnake() : nullptr;
    if (!player || player->getBody().empty()) return false;
    Vec2 head = player->getBody()[0]->getPosition();
    float heading = player->getRadian();
    float speed = static_cast<float>(player->getMoveSpeed());
    float wanted = wantedAngle(map, player, head, heading);
    Surroundings around = survey(map, player, head);

    bool anyClear = false;
    decision.angle = steerAround(around, head, heading, wanted, speed, SingleMap::kFieldSize, anyClear);
    decision.raiseShield = !anyClear && !player->getShield() && player->getShieldNum() > 0;
    decision.fireRocket = player->getBulletNum() > 0 && !ownRocketInFlight(map, player) &&
                          rocketWouldHit(map, player, head, heading);
    return true;
}

bool AutoPilot::decideOnline(MapCreate* map, Decision& decision) {
    GMSnake* player = map ? map->getOwnSnake() : nullptr;
    if (!player || player->getBody().empty()) return false;
    Vec2 head = player->getBody()[0]->getPosition();
    float heading = drawnHeading(player);
    float speed = static_cast<float>(SingleSnake::kNormalSpeed);
    float wanted = wantedAngleOnline(map, head, heading);
    Surroundings around = surveyOnline(map, player, head);
    const float field = std::min(map->getFieldSize().x, map->getFieldSize().y);
    bool anyClear = false;
    decision.angle = steerAround(around, head, heading, wanted, speed, field, anyClear);
    // The server decides what the power-ups do; online the pilot only steers.
    decision.raiseShield = false;
    decision.fireRocket = false;
    return true;
}

engine::Vec2 AutoPilot::touchPointFor(const ControlBt* control, float angle) {
    engine::Vec2 base = control->getJoystick()->getPosition();
    return control->convertToWorldSpace(base) +
           engine::Vec2::forAngle(angle) * (control->getJoystickRadius() * kStickReach);
}

void AutoPilot::tap(const engine::Vec2& designPoint) {
    engine::Director* director = engine::Director::getInstance();
    engine::InputEvent event;
    event.id = kTapTouchId;
    event.point = director->convertDesignToScreen(designPoint);
    event.type = engine::InputEvent::Type::TouchBegan;
    director->queueInput(event);
    event.type = engine::InputEvent::Type::TouchEnded;
    director->queueInput(event);
}

void AutoPilot::lift() {
    if (!_control) return;
    engine::Director* director = engine::Director::getInstance();
    engine::InputEvent event;
    event.type = engine::InputEvent::Type::TouchEnded;
    event.id = kTouchId;
    event.point = director->convertDesignToScreen(_fingerAt);
    director->queueInput(event);
    _control = nullptr;
}

void AutoPilot::tick() {
    engine::Director* director = engine::Director::getInstance();
    SinglePlayScene* single = findSinglePlay();
    PlayScene* play = single ? static_cast<PlayScene*>(single) : findOnlinePlay();
    if (!play) {
        lift();
        return;
    }
    // A finished match. An endless match is played on: press replay once the panel has been seen, as a
    // player who keeps playing would. A timed round is played once; its panel returns to the menu by itself.
    for (engine::Node* child : play->getChildren()) {
        auto* panel = dynamic_cast<GameOverLayer*>(child);
        if (!panel || !panel->getMenu() || panel->getMenu()->getChildren().empty()) continue;
        lift();
        const bool endless = panel->getMode() == SinglePlayScene::kSingleEndless || panel->getMode() == 0;
        if (endless && ++_replayWait == kReplayAfterFrames) {
            // Replay is the panel's last button.
            engine::Node* replay = panel->getMenu()->getChildren().back();
            tap(replay->convertToWorldSpaceAR(engine::Vec2()));
        }
        return;
    }
    _replayWait = 0;

    ControlBt* control = play->getControlBt();
    Decision decision;
    const bool decided = single ? decide(single->getMap(), decision) : decideOnline(play->getMapCreate(), decision);
    if (!control || !control->getJoystick() || !decided) {
        lift();
        return;
    }
    if (_control && _control != control) lift();  // a new match: the finger goes down afresh
    engine::InputEvent event;
    event.type = _control == control ? engine::InputEvent::Type::TouchMoved : engine::InputEvent::Type::TouchBegan;
    event.id = kTouchId;
    _fingerAt = touchPointFor(control, decision.angle);
    event.point = director->convertDesignToScreen(_fingerAt);
    director->queueInput(event);
    _control = control;

    // Button 1 is the shield, button 2 the rocket.
    auto press = [&](int index) {
        const propertyBt& button = control->getPropertyBt(index);
        if (button.toggle && button.count > 0) tap(button.toggle->convertToWorldSpaceAR(engine::Vec2()));
    };
    if (decision.raiseShield) press(1);
    else if (decision.fireRocket) press(2);
}

}  // namespace desktop
