/*
 * Creates autoreleased single-touch listeners, null on failed allocation; onTouchBegan must be set
 * before registration.
 */
#include "engine/event/EventListenerTouchOneByOne.h"

#include <new>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
