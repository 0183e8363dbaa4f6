/*
 * Creates autoreleased listeners, so one that is never registered or retained goes away by itself;
 * failed allocation returns null.
 */
#include "engine/event/EventListenerCustom.h"

#include <new>

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
    auto* listener = new (std::nothrow) EventListenerCustom(eventName, std::move(callback));
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
