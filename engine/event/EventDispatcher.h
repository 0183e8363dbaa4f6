// Delivers touches, keys and custom events to listeners in priority order: fixed negative priorities
// (lowest first), then node-bound listeners (the node drawn topmost first), then fixed positive priorities
// (lowest first). Listeners may be added and removed at any time, even from inside a callback: a listener
// removed during a dispatch is never called again, one added during a dispatch hears the next event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventKeyboard;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Binds the listener to the node: it hears events while the node runs, ordered by drawing.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A priority of 0 is the node-bound band's own and is taken as 1.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom-event listener with fixed priority 1, returned for later removal.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    // Removing a listener that is not registered (or null) does nothing.
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    // Changes a fixed-priority listener's priority. A node-bound listener keeps its place in the drawing
    // order, which is what puts it above the screens beneath it.
    void setPriority(EventListener* listener, int fixedPriority);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Stops all delivery while false.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Listeners still registered (for tests and diagnostics).
    size_t getListenerCount() const;

private:
    void add(EventListener* listener);
    void unregister(EventListener* listener);
    void compactIfIdle();
    bool isActive(const EventListener* listener, bool needVisible) const;
    // The registered listeners of a type (and event name) in delivery order.
    std::vector<EventListener*> ordered(EventListener::Type type, const std::string* eventName,
                                        bool needVisible) const;

    void dispatchTouch(EventTouch* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);

    std::vector<RefPtr<EventListener>> _listeners;  // unregistered entries wait here until no dispatch runs
    unsigned long long _nextRegistration = 1;
    int _dispatchDepth = 0;
    bool _enabled = true;
};

}  // namespace engine
