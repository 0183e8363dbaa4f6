// An action changes its target node over time (or at once). The ActionManager steps every running action
// once per frame; an action that is done is stopped and released. An action runs on one target at a time.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its target and resets its progress; a repeat calls it again for each round.
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is removed; the action no longer has a target afterwards.
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies progress `t` in [0, 1].
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return _target; }
    // The node the action was run on, kept after stop() for the manager's bookkeeping.
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

// An action with a known length in seconds (0 for instant ones), so that sequences can place it.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.f;
};

}  // namespace engine
