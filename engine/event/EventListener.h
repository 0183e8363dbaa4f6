// A set of callbacks registered with the EventDispatcher. A listener bound to a node (scene-graph
// priority) hears events only while its node is in the running scene, and is ordered by the node's place
// in the drawing: topmost first. A listener with a fixed priority is bound to no node; negative priorities
// come before every node-bound listener, positive ones after.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Type getType() const { return _type; }
    // A disabled listener stays registered but hears nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isRegistered() const { return _registered; }
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    // True when it has the callbacks it needs to be registered.
    virtual bool checkAvailable() const = 0;

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _registered = false;
    Node* _node = nullptr;     // not retained: the node unregisters its listeners when destroyed
    int _fixedPriority = 0;    // 0 for node-bound listeners
    unsigned long long _registrationOrder = 0;
};

}  // namespace engine
