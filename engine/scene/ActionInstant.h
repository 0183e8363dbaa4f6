// An action that happens at once: its first step applies it and it is done.
#pragma once

#include "engine/scene/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

private:
    bool _done = false;
};

}  // namespace engine
