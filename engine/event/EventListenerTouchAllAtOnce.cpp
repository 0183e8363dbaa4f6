/*
 * Creates autoreleased multi-touch listeners, null on failed allocation; at least one callback
 * must be set before registration.
 */
#include "engine/event/EventListenerTouchAllAtOnce.h"

#include <new>

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
