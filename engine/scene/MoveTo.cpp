/*
 * Slides the target from its position at the start to a fixed end point.
 */
#include "engine/scene/MoveTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new (std::nothrow) MoveTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_end = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void MoveTo::update(float t) {
    if (!_target) return;
    // At t 1 the end point is set as given, since _start + (_end - _start) can miss it by a
    // rounding error.
    _target->setPosition(t >= 1.f ? _end : _start + (_end - _start) * t);
}

}  // namespace engine
