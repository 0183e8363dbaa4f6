// A tappable entry of a Menu. The menu decides which item a touch is on and drives the item through
// selected() (the finger is on it), unselected() (the finger left or lifted) and activate() (a tap ended on
// it, which calls the callback). A disabled item is skipped by the menu and never activates.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem;

// Receives the item that was activated.
using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    bool isSelected() const { return _selected; }

    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void setCallback(const MenuCallback& callback) { _callback = callback; }

    // The item's content in its parent's (the menu's) space, as placed by position and anchor.
    Rect rect() const;
    // Whether a point in world space falls on the item's content, rotation and scale included.
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem() = default;

    MenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
};

}  // namespace engine
