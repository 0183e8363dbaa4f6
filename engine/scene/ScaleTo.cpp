/*
 * Moves both scale factors in a straight line from the values read at the start to the requested
 * ones, x and y independently; from 1 to 3, t = 0.25 gives 1.5.
 */
#include "engine/scene/ScaleTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new (std::nothrow) ScaleTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_toX = scaleX;
    action->_toY = scaleY;
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromX = target->getScaleX();
    _fromY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_fromX + (_toX - _fromX) * t, _fromY + (_toY - _fromY) * t);
}

}  // namespace engine
