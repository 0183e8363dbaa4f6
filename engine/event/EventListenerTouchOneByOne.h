// Hears touches one at a time. onTouchBegan answers whether the listener claims the touch; only a
// claimed touch's moves, end or cancellation reach it. A swallowing listener that claims a touch keeps
// it from every listener after it.
#pragma once

#include <functional>
#include <set>

#include "engine/event/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    bool _swallowTouches = false;
    std::set<int> _claimedTouches;  // ids claimed by onTouchBegan and not yet ended
};

}  // namespace engine
