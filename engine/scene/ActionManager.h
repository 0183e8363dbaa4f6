// Steps the running actions of every node once per frame. It retains each action and each target that has
// actions, so a node that runs an action lives until the action ends or is removed. Removing actions (or
// their node) from inside an action's step is safe: the removed actions are stopped at once and released
// after the frame's pass.
#pragma once

#include <unordered_map>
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

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // null slots are removed actions awaiting compaction
        bool paused = false;
    };

    Element* find(const Node* target) const;
    void detach(Element& element, size_t index);
    void compact();

    std::vector<Element*> _elements;  // in the order targets first ran an action
    std::unordered_map<const Node*, Element*> _byTarget;
    int _updateDepth = 0;
    bool _needsCompact = false;
};

}  // namespace engine
