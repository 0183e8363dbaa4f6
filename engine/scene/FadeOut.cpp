/*
 * A FadeTo whose end value is fixed at 0, whatever opacity it starts from.
 */
#include "engine/scene/FadeOut.h"

#include <new>

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new (std::nothrow) FadeOut();
    if (!action) return nullptr;
    action->initWithOpacity(duration, 0);
    action->autorelease();
    return action;
}

}  // namespace engine
