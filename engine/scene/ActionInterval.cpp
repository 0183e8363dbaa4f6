#include "engine/scene/ActionInterval.h"

namespace engine {
namespace {

// Sums of frame times such as 1/60 s fall a hair short of round durations; within this margin an
// action counts as finished, so that it ends on the frame a person would expect.
constexpr float kDoneTolerance = 1e-6f;

}  // namespace

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration > 0.f ? duration : 0.f;
    _elapsed = 0.f;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.f;
}

void ActionInterval::step(float dt) {
    _elapsed += dt > 0.f ? dt : 0.f;
    float t = isDone() || _duration <= 0.f ? 1.f : _elapsed / _duration;
    update(t > 1.f ? 1.f : t);
}

bool ActionInterval::isDone() const { return _elapsed + kDoneTolerance >= _duration; }

}  // namespace engine
