// The touches that changed phase together in one frame.
#pragma once

#include <vector>

#include "engine/event/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::Touch), _code(code), _touches(std::move(touches)) {}

    EventCode getEventCode() const { return _code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // The dispatcher narrows the list to the touches no one-by-one listener swallowed.
    void setTouches(std::vector<Touch*> touches) { _touches = std::move(touches); }

private:
    EventCode _code;
    std::vector<Touch*> _touches;
};

}  // namespace engine
