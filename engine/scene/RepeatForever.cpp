#include "engine/scene/RepeatForever.h"

#include <new>

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* repeat = new (std::nothrow) RepeatForever();
    if (!repeat) return nullptr;
    repeat->_inner = action;
    repeat->autorelease();
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget()) _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    if (!_target || !_inner->isDone()) return;
    // Carry the time past the end into the next round, so that the rhythm does not drift.
    float overshoot = _inner->getElapsed() - _inner->getDuration();
    Node* target = _target;
    _inner->stop();
    _inner->startWithTarget(target);
    if (overshoot > 0.f && _inner->getDuration() > 0.f) _inner->step(overshoot);
}

}  // namespace engine
