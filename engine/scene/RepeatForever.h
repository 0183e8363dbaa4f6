// Runs an action again and again until it is stopped.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> _inner;
};

}  // namespace engine
