// The keyboard as a second pair of hands on a match's touch controls: the arrow keys or W A S D hold the
// joystick toward their direction (two keys give the diagonal), space or shift holds the speed button, and
// 1, 2, 3 press the magnet, shield and rocket buttons. Every key becomes a touch in the host's input queue,
// as the autopilot's thumb does, so the control layer handles it like a finger: the mouse can steer while a
// key boosts, and a key can steer while the mouse holds the speed button.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/event/KeyCode.h"

class ControlBt;

namespace engine {
class EventListenerKeyboard;
}

namespace desktop {

class KeyboardControls {
public:
    // Touch ids of the key "fingers": apart from the mouse (0), screen fingers (1 and up, few at once) and
    // the autopilot's.
    static constexpr int kSteerTouchId = 20;
    static constexpr int kBoostTouchId = 21;
    static constexpr int kTapTouchId = 22;

    // Listens from now on, until destroyed.
    KeyboardControls();
    ~KeyboardControls();
    KeyboardControls(const KeyboardControls&) = delete;
    KeyboardControls& operator=(const KeyboardControls&) = delete;

    // The heading (radians, counter-clockwise from +x) that the held directions point to; false when none
    // is held or they cancel out.
    static bool steeringAngle(bool up, bool down, bool left, bool right, float& angle);
    // The control layer of the match on screen, or null.
    static ControlBt* controlsOnScreen();

private:
    void onKey(engine::KeyCode key, bool pressed);
    // Brings the key fingers in line with the keys held, on the control layer on screen.
    void apply();
    void liftAll();
    void queueTouch(int id, const engine::Vec2& designPoint, int type);

    engine::RefPtr<engine::EventListenerKeyboard> _listener;
    bool held(engine::KeyCode key) const;

    // One bit per engine key code held: an arrow and its letter count as one direction, and a key's
    // auto-repeat is not a new press.
    uint32_t _heldKeys = 0;
    const ControlBt* _control = nullptr;  // the layer our fingers are down on, or null
    bool _steering = false;
    engine::Vec2 _steerAt;  // where the steering finger is, in design units
    bool _boosting = false;
    engine::Vec2 _boostAt;
};

}  // namespace desktop
