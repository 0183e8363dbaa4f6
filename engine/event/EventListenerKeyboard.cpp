/*
 * Creates autoreleased key listeners without callbacks, which the caller must set before
 * registering them.
 */
#include "engine/event/EventListenerKeyboard.h"

#include <new>

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
