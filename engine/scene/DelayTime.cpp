/*
 * Builds a plain timed action that adds no behaviour of its own to ActionInterval.
 */
#include "engine/scene/DelayTime.h"

#include <new>

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new (std::nothrow) DelayTime();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

}  // namespace engine
