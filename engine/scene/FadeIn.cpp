/*
 * A FadeTo whose end value is fixed at 255, whatever opacity it starts from.
 */
#include "engine/scene/FadeIn.h"

#include <new>

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new (std::nothrow) FadeIn();
    if (!action) return nullptr;
    action->initWithOpacity(duration, 255);
    action->autorelease();
    return action;
}

}  // namespace engine
