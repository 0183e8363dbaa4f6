#include "AutoPilot.h"

#include <cmath>

#include "ControlBt.h"
#include "GameLaunch.h"
#include "SingleFood.h"
#include "SingleMap.h"
#include "SinglePlayScene.h"
#include "SingleSnake.h"
#include "engine/backend/Backend.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace desktop {

namespace {

constexpr float kWallCaution = 320.f;     // closer than this to a wall, head back to the middle
constexpr float kBodyCaution = 90.f;      // another snake's segment this close ahead is avoided
constexpr float kLookAhead = 60.f;
constexpr float kStickReach = 0.9f;       // how far out on the ring the finger holds the knob
constexpr int kPilotPriority = -100;      // decides before the world moves

engine::Vec2 fieldCentre() { return engine::Vec2(SingleMap::kFieldSize / 2, SingleMap::kFieldSize / 2); }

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
    SingleSnake* player = map ? map->getPlayerSnake() : nullptr;
    if (!player || player->getBody().empty()) return false;
    engine::Vec2 head = player->getBody()[0]->getPosition();
    float heading = player->getRadian();

    float edge = std::min(std::min(head.x, head.y),
                          std::min(SingleMap::kFieldSize - head.x, SingleMap::kFieldSize - head.y));
    if (edge < kWallCaution) {
        angle = (fieldCentre() - head).angle();
        return true;
    }

    engine::Vec2 ahead = head + engine::Vec2::forAngle(heading) * kLookAhead;
    for (SingleSnake* other : map->getSingleSnake()) {
        if (other == player) continue;
        for (engine::Sprite* part : other->getBody()) {
            engine::Vec2 away = ahead - part->getPosition();
            if (away.length() < kBodyCaution) {
                angle = away.angle();
                return true;
            }
        }
    }

    SingleFood* food = map->getSingleFood();
    float best = -1.f;
    if (food) {
        for (engine::Node* item : food->getChildren()) {
            engine::Vec2 p = item->getPosition();
            float d = head.distanceSquared(p);
            // Food hard by a wall is not worth the turn back.
            if (p.x < kWallCaution || p.y < kWallCaution || p.x > SingleMap::kFieldSize - kWallCaution ||
                p.y > SingleMap::kFieldSize - kWallCaution)
                continue;
            if (best < 0 || d < best) {
                best = d;
                angle = (p - head).angle();
            }
        }
    }
    if (best < 0) angle = heading;
    return true;
}

engine::Vec2 AutoPilot::touchPointFor(const ControlBt* control, float angle) {
    engine::Vec2 base = control->getJoystick()->getPosition();
    return control->convertToWorldSpace(base) +
           engine::Vec2::forAngle(angle) * (control->getJoystickRadius() * kStickReach);
}

void AutoPilot::tick() {
    engine::Director* director = engine::Director::getInstance();
    SinglePlayScene* play = findSinglePlay();
    ControlBt* control = play ? play->getControlBt() : nullptr;
    float angle = 0.f;
    if (!control || !control->getJoystick() || !chooseAngle(play->getMap(), angle)) {
        _control = nullptr;
        return;
    }
    engine::InputEvent event;
    event.type = _control == control ? engine::InputEvent::Type::TouchMoved : engine::InputEvent::Type::TouchBegan;
    event.id = kTouchId;
    event.point = director->convertDesignToScreen(touchPointFor(control, angle));
    director->queueInput(event);
    _control = control;
}

}  // namespace desktop
