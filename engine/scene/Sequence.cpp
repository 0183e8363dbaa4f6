/*
 * Plays a list of actions on one target by turning the sequence's own progress into seconds and
 * giving the current action its share. _starts matches _actions index by index, and _current only
 * moves forward until startWithTarget sets it back to the first.
 */
#include "engine/scene/Sequence.h"

#include <new>

namespace engine {

Sequence* Sequence::createWithList(FiniteTimeAction* const* actions, size_t count) {
    auto* sequence = new (std::nothrow) Sequence();
    if (!sequence) return nullptr;
    sequence->_actions.reserve(count);
    sequence->_starts.reserve(count);
    float total = 0.f;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* action = actions[i];
        if (!action) continue;
        sequence->_actions.emplace_back(action);
        sequence->_starts.push_back(total);
        total += action->getDuration();
    }
    sequence->initWithDuration(total);
    sequence->autorelease();
    return sequence;
}

void Sequence::retime() {
    float total = 0.f;
    for (size_t i = 0; i < _actions.size(); ++i) {
        _starts[i] = total;
        total += _actions[i]->getDuration();
    }
    _duration = total;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the action in progress needs stopping: earlier ones were stopped as they finished,
    // later ones never started.
    if (_current < _actions.size() && _currentStarted && _actions[_current]->getTarget()) {
        _actions[_current]->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = _target;
    // With actions of 1 and 2 seconds, t = 0.5 is 1.5 seconds: the first action gets its last
    // update and is stopped, then the loop starts the second and updates it with (1.5 - 1) / 2 =
    // 0.25.
    const float now = t * _duration;
    while (_target && _current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current].get();
        const float start = _starts[_current];
        const float length = action->getDuration();
        if (t < 1.f && now < start) break;
        if (!_currentStarted) {
            _currentStarted = true;
            action->startWithTarget(target);
        }
        // At t = 1 every remaining action is finished whatever the times say, so rounding in now
        // cannot leave the last one open.
        if (t >= 1.f || now >= start + length) {
            // Finished within this update: advance first, so that whatever the last update does
            // (stop this sequence, remove the node) cannot make it run twice.
            ++_current;
            _currentStarted = false;
            action->update(1.f);
            if (action->getTarget()) action->stop();
            continue;
        }
        action->update(length > 0.f ? (now - start) / length : 1.f);
        break;
    }
}

}  // namespace engine
