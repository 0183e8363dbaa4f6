/*
 * Blends the target's opacity from its value at the start to a fixed end value.
 */
#include "engine/scene/FadeTo.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new (std::nothrow) FadeTo();
    if (!action) return nullptr;
    action->initWithOpacity(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _to = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so a fade continues from the current opacity.
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // Floats allow falling fades: 255 to 0 at t 0.5 is 127.5, rounded to 128.
    float value = static_cast<float>(_from) + (static_cast<float>(_to) - static_cast<float>(_from)) * t;
    _target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

}  // namespace engine
