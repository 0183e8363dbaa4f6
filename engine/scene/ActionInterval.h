// An action spread over a duration: each step adds the frame's time and applies the fraction done.
#pragma once

#include "engine/scene/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return _elapsed; }

protected:
    bool initWithDuration(float duration);

    float _elapsed = 0.f;
};

}  // namespace engine
