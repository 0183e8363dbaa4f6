/*
 * Keeps one element per target, holding its list of actions: _elements gives the stepping order
 * and _byTarget the fast lookup. Removing an action stops it and empties its slot; compact() later
 * closes the gaps and moves elements without actions to _spare, where addAction() picks them up
 * again. While update() or compact() runs, _updateDepth is above zero and the removal methods
 * leave that clean-up to the outermost call, so no element is recycled under a running pass.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>
#include <functional>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// std::less orders pointers to unrelated objects consistently, which a plain < does not promise
// and the binary search needs. Insertion uses the same function as lookup, which keeps _byTarget
// sorted.
template <class Pairs>
auto lowerBound(Pairs& pairs, const Node* target) {
    return std::lower_bound(pairs.begin(), pairs.end(), target, [](const auto& entry, const Node* key) {
        return std::less<const Node*>()(entry.first, key);
    });
}
}  // namespace

ActionManager::~ActionManager() {
    for (Element* element : _elements) delete element;
    for (Element* element : _spare) delete element;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = lowerBound(_byTarget, target);
    return it != _byTarget.end() && it->first == target ? it->second : nullptr;
}

void ActionManager::reserve(size_t targets) {
    const size_t held = _elements.size() + _spare.size();
    _elements.reserve(targets);
    _byTarget.reserve(targets);
    _finished.reserve(targets);
    // Every element may be spare at once.
    _spare.reserve(std::max(targets, held));
    // With 3 elements held and 8 targets asked for, 5 are made; a request for 3 or fewer makes
    // none.
    for (size_t n = held; n < targets; ++n) {
        Element* element = new Element;
        element->actions.reserve(kActionsPerTarget);
        _spare.push_back(element);
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        if (_spare.empty()) {
            element = new Element;
        } else {
            element = _spare.back();
            _spare.pop_back();
        }
        element->target = target;
        // Set on a new element only: for a target that already has one, the argument is ignored
        // and the element's state stands.
        element->paused = paused;
        _elements.push_back(element);
        _byTarget.insert(lowerBound(_byTarget, target), {target, element});
    }
    // An action added from inside a step waits for the next pass if its target is new or is the
    // one being stepped; a target later in the pass may still step it in this one.
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::detach(Element& element, size_t index) {
    RefPtr<Action> action = element.actions[index];
    // The slot is emptied before stop() runs, so a call back into the manager no longer finds this
    // action; the local reference keeps it alive meanwhile.
    element.actions[index].reset();
    _needsCompact = true;
    if (action && action->getTarget()) action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() == action) {
            detach(*element, i);
            break;
        }
    }
    if (_updateDepth == 0) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            detach(*element, i);
            break;
        }
    }
    if (_updateDepth == 0) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i]) detach(*element, i);
    }
    if (_updateDepth == 0) compact();
}

void ActionManager::removeAllActions() {
    for (Element* element : _elements) {
        for (size_t i = 0; i < element->actions.size(); ++i) {
            if (element->actions[i]) detach(*element, i);
        }
    }
    if (_updateDepth == 0) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (const auto& action : element->actions) {
        if (action && action->getTag() == tag) return action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    return static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                             [](const RefPtr<Action>& a) { return static_cast<bool>(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    // A target without an element is left alone, and the pause is not remembered for actions added
    // later.
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    ++_updateDepth;
    // Both loops fix their count up front and index afresh each time, because a step may append
    // and make a vector move its storage.
    for (size_t e = 0, elementCount = _elements.size(); e < elementCount; ++e) {
        Element* element = _elements[e];
        if (element->paused) continue;
        for (size_t i = 0, n = element->actions.size(); i < n; ++i) {
            // Held for the step: the action may remove itself, its siblings or its node.
            RefPtr<Action> action = element->actions[i];
            if (!action) continue;
            action->step(dt);
            // If the step removed this action, its slot is already empty and it has been stopped;
            // the comparison keeps it from being detached again.
            if (element->actions[i].get() == action.get() && action->isDone()) detach(*element, i);
        }
    }
    --_updateDepth;
    if (_updateDepth == 0 && _needsCompact) compact();
}

void ActionManager::compact() {
    // Deleting an element releases its node, whose destruction may call back in here; the elements are
    // unlinked first and deleted afterwards, with the depth raised so that such calls only mark.
    ++_updateDepth;
    // Releasing a node in one round can empty slots in other elements, which sets the flag again
    // and calls for another round.
    while (_needsCompact) {
        _needsCompact = false;
        std::vector<Element*>& finished = _finished;
        finished.clear();
        auto keep = _elements.begin();
        for (Element* element : _elements) {
            auto& actions = element->actions;
            actions.erase(std::remove_if(actions.begin(), actions.end(), [](const RefPtr<Action>& a) { return !a; }),
                          actions.end());
            if (actions.empty()) {
                auto at = lowerBound(_byTarget, element->target.get());
                if (at != _byTarget.end() && at->first == element->target.get()) _byTarget.erase(at);
                finished.push_back(element);
            } else {
                *keep++ = element;
            }
        }
        _elements.erase(keep, _elements.end());
        // Releasing a target may end it, and its end may come back here: only marks, at this depth.
        for (Element* element : finished) {
            element->actions.clear();
            element->target.reset();
            element->paused = false;
            // Joins _spare only after its target is released, so an action added during the node's
            // destruction cannot be given this half-cleared element.
            _spare.push_back(element);
        }
        finished.clear();
    }
    --_updateDepth;
}

}  // namespace engine
