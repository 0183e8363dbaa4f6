// Something dispatched to listeners: touches, a key, or a custom event by name. Events live on the
// dispatcher's caller's stack for the length of one dispatch.
#pragma once

namespace engine {

class Node;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // No further listener receives this event (the game "consumes" the Back key this way).
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called; null for listeners with a fixed priority.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace engine
