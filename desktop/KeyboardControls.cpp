#include "KeyboardControls.h"

#include <cmath>

#include "AutoPilot.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "game/ControlBt.h"
#include "engine/backend/Backend.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/widget/MenuItemToggle.h"

namespace desktop {

namespace {

using engine::KeyCode;
using engine::Vec2;

// After the game's own listeners, which only ever take the Back key.
constexpr int kListenerPriority = 1;
// Before the world reads the controls, like the autopilot.
constexpr int kFramePriority = -100;

uint32_t bitOf(KeyCode key) { return 1u << static_cast<unsigned>(key); }

int powerUpButtonOf(KeyCode key) {
    switch (key) {
        case KeyCode::Digit1: return 0;
        case KeyCode::Digit2: return 1;
        case KeyCode::Digit3: return 2;
        default: return -1;
    }
}

bool isBindingKey(KeyCode key) {
    switch (key) {
        case KeyCode::Up: case KeyCode::Down: case KeyCode::Left: case KeyCode::Right:
        case KeyCode::W: case KeyCode::A: case KeyCode::S: case KeyCode::D:
        case KeyCode::Space: case KeyCode::Shift:
        case KeyCode::Digit1: case KeyCode::Digit2: case KeyCode::Digit3:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeyboardControls::KeyboardControls() {
    _listener = engine::EventListenerKeyboard::create();
    _listener->onKeyPressed = [this](KeyCode key, engine::Event*) { onKey(key, true); };
    _listener->onKeyReleased = [this](KeyCode key, engine::Event*) { onKey(key, false); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener.get(),
                                                                                          kListenerPriority);
    // Once a frame, so that keys held across a change of match also go down on the new controls.
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, kFramePriority, false,
                                                                    [this](float) { apply(); });
}

KeyboardControls::~KeyboardControls() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
}

bool KeyboardControls::steeringAngle(bool up, bool down, bool left, bool right, float& angle) {
    const float x = (right ? 1.f : 0.f) - (left ? 1.f : 0.f);
    const float y = (up ? 1.f : 0.f) - (down ? 1.f : 0.f);
    if (x == 0.f && y == 0.f) return false;
    angle = std::atan2(y, x);
    return true;
}

ControlBt* KeyboardControls::controlsOnScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* single = dynamic_cast<SinglePlayScene*>(child)) return single->getControlBt();
        if (auto* online = dynamic_cast<PlayScene*>(child)) return online->getControlBt();
    }
    return nullptr;
}

bool KeyboardControls::held(KeyCode key) const { return (_heldKeys & bitOf(key)) != 0; }

void KeyboardControls::onKey(KeyCode key, bool pressed) {
    if (!isBindingKey(key)) return;
    const bool wasHeld = held(key);
    if (pressed) _heldKeys |= bitOf(key);
    else _heldKeys &= ~bitOf(key);
    // Steering and boost follow on this frame's update, once for all the keys of the frame: letting go of a
    // diagonal's two keys together must not steer along the one released last.
    const int button = powerUpButtonOf(key);
    if (button < 0 || !pressed || wasHeld) return;
    ControlBt* control = controlsOnScreen();
    if (!control) return;
    // A tap on the button, as a finger gives it: the toggle's own callback uses the power-up.
    const Vec2 at = control->getPropertyBt(button).toggle->convertToWorldSpaceAR(Vec2());
    queueTouch(kTapTouchId, at, static_cast<int>(engine::InputEvent::Type::TouchBegan));
    queueTouch(kTapTouchId, at, static_cast<int>(engine::InputEvent::Type::TouchEnded));
}

void KeyboardControls::queueTouch(int id, const Vec2& designPoint, int type) {
    engine::Director* director = engine::Director::getInstance();
    engine::InputEvent event;
    event.type = static_cast<engine::InputEvent::Type>(type);
    event.id = id;
    event.point = director->convertDesignToScreen(designPoint);
    director->queueInput(event);
}

void KeyboardControls::liftAll() {
    const int ended = static_cast<int>(engine::InputEvent::Type::TouchEnded);
    if (_steering) queueTouch(kSteerTouchId, _steerAt, ended);
    if (_boosting) queueTouch(kBoostTouchId, _boostAt, ended);
    _steering = _boosting = false;
    _control = nullptr;
}

void KeyboardControls::apply() {
    ControlBt* control = controlsOnScreen();
    // A new match (or none): the fingers come off the old controls and go down afresh on the new ones.
    if (_control && _control != control) liftAll();
    if (!control || !control->getJoystick()) return;
    _control = control;
    const int began = static_cast<int>(engine::InputEvent::Type::TouchBegan);
    const int moved = static_cast<int>(engine::InputEvent::Type::TouchMoved);
    const int ended = static_cast<int>(engine::InputEvent::Type::TouchEnded);

    float angle = 0.f;
    const bool steer = steeringAngle(held(KeyCode::Up) || held(KeyCode::W), held(KeyCode::Down) || held(KeyCode::S),
                                     held(KeyCode::Left) || held(KeyCode::A), held(KeyCode::Right) || held(KeyCode::D),
                                     angle);
    if (steer) {
        const Vec2 at = AutoPilot::touchPointFor(control, angle);
        if (!_steering || at != _steerAt) queueTouch(kSteerTouchId, at, _steering ? moved : began);
        _steering = true;
        _steerAt = at;
    } else if (_steering) {
        // The finger lifts: the snake keeps the last heading, as it does when a thumb lets go.
        queueTouch(kSteerTouchId, _steerAt, ended);
        _steering = false;
    }

    const bool boost = held(KeyCode::Space) || held(KeyCode::Shift);
    if (boost && !_boosting && control->getSpeedButton()) {
        _boostAt = control->getSpeedButton()->convertToWorldSpaceAR(Vec2());
        queueTouch(kBoostTouchId, _boostAt, began);
        _boosting = true;
    } else if (!boost && _boosting) {
        queueTouch(kBoostTouchId, _boostAt, ended);
        _boosting = false;
    }
}

}  // namespace desktop
