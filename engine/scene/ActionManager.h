// Steps the running actions of every node once per frame. It retains each action and each target that has
// actions, so a node that runs an action lives until the action ends or is removed. Removing actions (or
// their node) from inside an action's step is safe: the removed actions are stopped at once and released
// after the frame's pass.
#pragma once

#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; a paused target's actions wait until it resumes.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Room ahead for `targets` nodes running actions at once, each with room for a few: starting and
    // ending short actions (eaten food flying into a head) then allocate nothing until that many run at
    // once; past it everything still works, and grows.
    void reserve(size_t targets);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // null slots are removed actions awaiting compaction
        bool paused = false;
    };

    // A node usually runs one action at a time, now and then a second beside it.
    static constexpr size_t kActionsPerTarget = 2;

    Element* find(const Node* target) const;
    void detach(Element& element, size_t index);
    void compact();

    std::vector<Element*> _elements;  // in the order targets first ran an action
    // Sorted by target, for a binary search. Elements that finished wait in _spare with their action
    // lists' storage, so that the steady coming and going of short actions (eaten food flying into a
    // head) allocates nothing.
    std::vector<std::pair<const Node*, Element*>> _byTarget;
    std::vector<Element*> _spare;
    std::vector<Element*> _finished;
    int _updateDepth = 0;
    bool _needsCompact = false;
};

}  // namespace engine
