// Hears the custom events of one name.
#pragma once

#include <functional>
#include <string>

#include "engine/event/EventListener.h"

namespace engine {

// Pairs an event name with one callback, both fixed at creation; the dispatcher, a friend,
// compares the name and calls the callback directly.
class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, Callback callback);

    const std::string& getEventName() const { return _eventName; }
    // An empty std::function converts to false, which makes the dispatcher refuse the
    // registration.
    bool checkAvailable() const override { return static_cast<bool>(_callback); }

private:
    friend class EventDispatcher;
    EventListenerCustom(const std::string& eventName, Callback callback)
        : EventListener(Type::Custom), _eventName(eventName), _callback(std::move(callback)) {}

    std::string _eventName;
    Callback _callback;
};

}  // namespace engine
