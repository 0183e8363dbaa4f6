// Hears keys going down and up.
#pragma once

#include <functional>

#include "engine/event/EventListener.h"
#include "engine/event/KeyCode.h"

namespace engine {

// Holds two optional key callbacks that the caller assigns after create().
class Event;

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    // One callback is enough to register; the dispatcher skips whichever is empty when its key
    // change arrives.
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
