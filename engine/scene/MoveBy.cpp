/*
 * Slides the target along a fixed offset, measured from the position it has at the start.
 */
#include "engine/scene/MoveBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new (std::nothrow) MoveBy();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_delta = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void MoveBy::update(float t) {
    // Worked out from the start point each time, so position changes made by other code meanwhile
    // are overwritten.
    if (_target) _target->setPosition(_start + _delta * t);
}

}  // namespace engine
