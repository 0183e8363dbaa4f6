// Runs an action a given number of times in a row.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> _inner;
    unsigned int _times = 1;
    unsigned int _finished = 0;  // rounds completed
    bool _innerStarted = false;
};

}  // namespace engine
