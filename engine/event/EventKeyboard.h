// A key went down or up.
#pragma once

#include "engine/event/Event.h"
#include "engine/event/KeyCode.h"

namespace engine {

// Carries one key change to the keyboard listeners; the pressed flag decides whether the
// dispatcher calls onKeyPressed or onKeyReleased.
class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode keyCode, bool pressed) : Event(Type::Keyboard), _keyCode(keyCode), _pressed(pressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

}  // namespace engine
