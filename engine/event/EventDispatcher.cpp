/*
 * Keeps one list of listeners and walks a freshly sorted selection of it for each event. An event
 * enters through dispatchEvent, which picks the handler for its type; the handler asks ordered()
 * for raw pointers and calls each listener that isActive() still accepts. Since callbacks may add,
 * remove or dispatch again, removal only marks a listener, and compactIfIdle() drops marked
 * entries once _dispatchDepth is back to 0. That keeps the raw pointers of a running dispatch
 * valid. One-by-one touch listeners also carry the ids of the touches they claimed, which link a
 * touch's beginning to its later phases.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// A node's place in the drawing as a path from the root: each level is (z-order, order of arrival) of the
// ancestor at that level, ending with the node's own slot (0, 0), which falls after its negative-z
// children and before the others, exactly as visit() draws. Comparing paths compares drawing order.
using DrawPath = std::vector<std::pair<int, unsigned long long>>;

// The loop stops at the node without a parent, so the root adds no level. Under the root, a child
// with z 2 and arrival 5 gives {(2,5),(0,0)}, and one with z -1 gives {(-1,a),(0,0)}; the root's
// own {(0,0)} sorts between them.
DrawPath drawPath(const Node* node) {
    DrawPath path;
    path.emplace_back(0, 0);
    for (const Node* n = node; n->getParent(); n = n->getParent()) {
        path.emplace_back(n->getLocalZOrder(), n->getOrderOfArrival());
    }
    std::reverse(path.begin(), path.end());  // root side first, the self slot last
    return path;
}

// One hidden ancestor hides the whole branch, so the walk goes up through the root.
bool visibleInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

}  // namespace

// A listener may outlive the dispatcher when others hold references to it. Resetting both fields
// lets it be registered elsewhere and leaves it no stale node pointer.
EventDispatcher::~EventDispatcher() {
    for (auto& listener : _listeners) {
        listener->_registered = false;
        listener->_node = nullptr;
    }
}

// Callers set the node and priority first. The growing registration number breaks ties, so equal
// listeners are heard in the order they were added.
void EventDispatcher::add(EventListener* listener) {
    listener->_registered = true;
    listener->_registrationOrder = _nextRegistration++;
    _listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    // A second registration is refused before any field changes, so the listener keeps its present
    // node and priority.
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener has no callbacks");
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener has no callbacks");
        return;
    }
    listener->_node = nullptr;
    // Priority 0 would be indistinguishable from the value node-bound listeners carry; as 1 it
    // falls in the band after them.
    listener->_fixedPriority = fixedPriority == 0 ? 1 : fixedPriority;
    add(listener);
}

// With an empty callback the registration is refused and logged, yet the listener is still
// returned, with isRegistered() false. A failed allocation returns null, which the registering
// call ignores.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Only marks the listener; its entry stays in _listeners, so callers can unregister while looping
// over the list and then call compactIfIdle() after the loop.
void EventDispatcher::unregister(EventListener* listener) {
    listener->_registered = false;
    listener->_node = nullptr;
    if (listener->_type == EventListener::Type::TouchOneByOne) {
        // Forgotten claims keep a listener that is registered again later from receiving the rest
        // of a touch it claimed before.
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
}

// Runs after every removal and at the end of every dispatch, but does nothing while a dispatch is
// on the stack, because that dispatch still holds raw pointers to the entries.
void EventDispatcher::compactIfIdle() {
    if (_dispatchDepth > 0) return;
    // Moved out first: releasing a listener may destroy captured objects that call back in here.
    std::vector<RefPtr<EventListener>> dropped;
    // Registered entries move to the front in their old order: with B unregistered, [A, B, C]
    // becomes [A, C] and B goes to `dropped`. `dropped` is destroyed on return, when _listeners is
    // consistent again.
    auto keep = std::stable_partition(_listeners.begin(), _listeners.end(),
                                      [](const RefPtr<EventListener>& l) { return l->_registered; });
    std::move(keep, _listeners.end(), std::back_inserter(dropped));
    _listeners.erase(keep, _listeners.end());
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    unregister(listener);
    compactIfIdle();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (auto& listener : _listeners) {
        if (listener->_registered && listener->_type == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(listener.get())->_eventName == eventName) {
            unregister(listener.get());
        }
    }
    compactIfIdle();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (auto& listener : _listeners) {
        // Unregistering clears _node, which is why the test on _registered and _node cannot match
        // the same entry again.
        if (listener->_registered && listener->_node == node) unregister(listener.get());
    }
    if (recursive) {
        // Each child call makes its own pass over the list, after this node's loop has ended, so
        // compaction inside the recursion disturbs no iteration here.
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
    compactIfIdle();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    for (auto& listener : _listeners) {
        if (listener->_registered && listener->_type == type) unregister(listener.get());
    }
    compactIfIdle();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& listener : _listeners) {
        if (listener->_registered) unregister(listener.get());
    }
    compactIfIdle();
}

// Takes effect from the next call to ordered(); a dispatch already running keeps the order it
// started with.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->_registered || listener->_node) return;
    listener->_fixedPriority = fixedPriority == 0 ? 1 : fixedPriority;
}

// The size of _listeners would count too many during a dispatch, when unregistered entries still
// wait in it.
size_t EventDispatcher::getListenerCount() const {
    return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                             [](const RefPtr<EventListener>& l) { return l->_registered; }));
}

// Used twice per delivery: to select listeners in ordered(), and again just before each call,
// since an earlier callback may have changed the answer. Fixed-priority listeners have no node, so
// neither running nor visibility applies to them.
bool EventDispatcher::isActive(const EventListener* listener, bool needVisible) const {
    if (!listener->_registered || !listener->_enabled) return false;
    if (!listener->_node) return true;
    if (!listener->_node->isRunning()) return false;
    return !needVisible || visibleInTree(listener->_node);
}

// Returns a snapshot, so listeners added by a callback cannot disturb the loop over it. With fixed
// priorities 5, -1 and 1 and one node-bound listener, the order is -1, node-bound, 1, 5.
std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type, const std::string* eventName,
                                                     bool needVisible) const {
    struct Candidate {
        EventListener* listener;
        DrawPath path;
    };
    std::vector<EventListener*> before, after;
    std::vector<Candidate> bound;
    for (const auto& ref : _listeners) {
        EventListener* listener = ref.get();
        if (listener->_type != type || !isActive(listener, needVisible)) continue;
        // The cast holds because a name is passed only together with Type::Custom, and the type
        // was tested on the line before.
        if (eventName && static_cast<EventListenerCustom*>(listener)->_eventName != *eventName) continue;
        if (listener->_node) {
            // The path is built once per listener here, not in the comparison, which would climb
            // the tree again for each pair.
            bound.push_back(Candidate{listener, drawPath(listener->_node)});
        } else if (listener->_fixedPriority < 0) {
            before.push_back(listener);
        } else {
            // Both registration and setPriority turn 0 into 1, so what arrives here is positive.
            after.push_back(listener);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        return a->_registrationOrder < b->_registrationOrder;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);
    std::sort(bound.begin(), bound.end(), [](const Candidate& a, const Candidate& b) {
        // The operands are swapped to sort descending. Paths are equal when listeners share a
        // node, and then the earlier registration goes first.
        if (a.path != b.path) return b.path < a.path;  // drawn later = on top = first
        return a.listener->_registrationOrder < b.listener->_registrationOrder;
    });
    std::vector<EventListener*> result;
    result.reserve(before.size() + bound.size() + after.size());
    result.insert(result.end(), before.begin(), before.end());
    for (const Candidate& c : bound) result.push_back(c.listener);
    result.insert(result.end(), after.begin(), after.end());
    return result;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_enabled) return;
    // A callback that dispatches another event raises the depth to 2; the inner call brings it
    // back to 1 and compacts nothing, leaving the cleanup to the outermost call.
    ++_dispatchDepth;
    switch (event->getType()) {
    // The casts rely on the type tag alone, so an event must be of the class its Type names.
    case Event::Type::Touch: dispatchTouch(static_cast<EventTouch*>(event)); break;
    case Event::Type::Keyboard: dispatchKeyboard(static_cast<EventKeyboard*>(event)); break;
    case Event::Type::Custom: dispatchCustom(static_cast<EventCustom*>(event)); break;
    }
    --_dispatchDepth;
    compactIfIdle();
}

// The event lives on this stack frame, so a listener must not keep its pointer after the callback
// returns.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// Works in two passes: each touch is offered to the one-by-one listeners, then those left
// unswallowed go together to the all-at-once listeners. With touches 1, 2 and 3 and a swallowing
// claim on 2, the second pass delivers [1, 3].
void EventDispatcher::dispatchTouch(EventTouch* event) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    // A copy, because setTouches() below replaces the event's own list and this one is needed to
    // restore it.
    const std::vector<Touch*> touches = event->getTouches();
    std::vector<Touch*> unswallowed;

    // Claims are judged by what is on screen when a touch begins; afterwards a claimed touch follows its
    // listener for as long as the listener's node runs.
    std::vector<EventListener*> oneByOne = ordered(EventListener::Type::TouchOneByOne, nullptr,
                                                   code == Code::Began);
    for (Touch* touch : touches) {
        const int id = touch->getId();
        if (code == Code::Began) {
            // A new press with a reused id must not inherit a claim that never saw its end.
            for (auto& ref : _listeners) {
                if (ref->_type == EventListener::Type::TouchOneByOne) {
                    static_cast<EventListenerTouchOneByOne*>(ref.get())->_claimedTouches.erase(id);
                }
            }
        }
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isActive(listener, false)) continue;  // removed or stopped by an earlier callback
            event->setCurrentTarget(listener->_node);
            bool claimed = false;
            if (code == Code::Began) {
                claimed = listener->onTouchBegan(touch, event);
                // The callback may have removed its own listener, whose claims are then already
                // cleared; inserting the id now would leave a claim behind.
                if (claimed && listener->_registered) listener->_claimedTouches.insert(id);
            } else if (listener->_claimedTouches.count(id)) {
                claimed = true;
                // Ended and Cancelled both close the claim, and do so before the callback runs.
                if (code != Code::Moved) listener->_claimedTouches.erase(id);
                const auto& callback = code == Code::Moved   ? listener->onTouchMoved
                                       : code == Code::Ended ? listener->onTouchEnded
                                                             : listener->onTouchCancelled;
                // The phase callbacks are optional. A claimed touch without one still counts as
                // claimed and can be swallowed.
                if (callback) callback(touch, event);
            }
            // Listeners that claim without swallowing let the touch travel on, so several may
            // claim the same one.
            if (claimed && listener->_swallowTouches) swallowed = true;
            if (swallowed || event->isStopped()) break;
        }
        // Stopping the event also ends delivery of the remaining touches and skips the all-at-once
        // pass.
        if (event->isStopped()) return;
        if (!swallowed) unswallowed.push_back(touch);
    }

    if (unswallowed.empty()) return;
    std::vector<EventListener*> allAtOnce = ordered(EventListener::Type::TouchAllAtOnce, nullptr, true);
    if (allAtOnce.empty()) return;
    // Makes getTouches() agree with the list handed to the callbacks.
    event->setTouches(unswallowed);
    for (EventListener* base : allAtOnce) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!isActive(listener, false)) continue;
        event->setCurrentTarget(listener->_node);
        const auto& callback = code == Code::Began   ? listener->onTouchesBegan
                               : code == Code::Moved ? listener->onTouchesMoved
                               : code == Code::Ended ? listener->onTouchesEnded
                                                     : listener->onTouchesCancelled;
        if (callback) callback(unswallowed, event);
        if (event->isStopped()) break;
    }
    event->setTouches(touches);
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
    // Visibility is not asked for, so a listener on a hidden but running node still hears keys.
    for (EventListener* base : ordered(EventListener::Type::Keyboard, nullptr, false)) {
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        if (!isActive(listener, false)) continue;
        event->setCurrentTarget(listener->_node);
        const auto& callback = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) callback(event->getKeyCode(), event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    const std::string name = event->getEventName();
    for (EventListener* base : ordered(EventListener::Type::Custom, &name, false)) {
        auto* listener = static_cast<EventListenerCustom*>(base);
        if (!isActive(listener, false)) continue;
        event->setCurrentTarget(listener->_node);
        // A copy: the callback may remove its own listener, which must not destroy the running function.
        auto callback = listener->_callback;
        // Needs no test for emptiness, unlike the key callbacks: checkAvailable() refused an empty
        // one at registration and it is not reassigned afterwards.
        callback(event);
        if (event->isStopped()) break;
    }
}

}  // namespace engine

