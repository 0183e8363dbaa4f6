// A named event of the game's own, with an optional pointer the dispatcher passes through untouched.
#pragma once

#include <string>

#include "engine/event/Event.h"

namespace engine {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::Custom), _eventName(eventName) {}

    const std::string& getEventName() const { return _eventName; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _eventName;
    void* _userData = nullptr;
};

}  // namespace engine
