/*
 * Turns a node by reading its rotation at the start and setting that plus _delta * t on each
 * update; from 30 with a delta of 90, t = 0.5 sets 75.
 */
#include "engine/scene/RotateBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* action = new (std::nothrow) RotateBy();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_delta = deltaDegrees;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

}  // namespace engine
