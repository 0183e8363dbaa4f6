/*
 * Plays an inner action several times in a row by mapping overall progress onto the current round,
 * starting the inner action afresh for each.
 */
#include "engine/scene/Repeat.h"

#include <new>

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action || times == 0) return nullptr;
    auto* repeat = new (std::nothrow) Repeat();
    if (!repeat) return nullptr;
    repeat->_inner = action;
    repeat->_times = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    repeat->autorelease();
    return repeat;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    if (_innerStarted && _inner->getTarget()) _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = _target;
    const float length = _inner->getDuration();
    const float now = t * _duration;
    // A long frame can finish several rounds in one call, so this loops until it reaches an
    // unfinished one.
    while (_target && _finished < _times) {
        if (!_innerStarted) {
            _innerStarted = true;
            _inner->startWithTarget(target);
        }
        const float roundEnd = length * static_cast<float>(_finished + 1);
        // At t = 1 all remaining rounds close, even if rounding leaves now short of roundEnd.
        if (t >= 1.f || now >= roundEnd) {
            ++_finished;
            _innerStarted = false;
            _inner->update(1.f);
            if (_inner->getTarget()) _inner->stop();
            continue;
        }
        // With length 2 and now 5, the third round ends at 6 and the inner action gets 0.5.
        _inner->update(length > 0.f ? (now - roundEnd + length) / length : 1.f);
        break;
    }
}

}  // namespace engine
