// A layer of menu items that turns taps into item activations. A touch that begins on an enabled, visible
// item (of an enabled, visible menu whose ancestors are all visible) is claimed and shows the item pressed;
// while the finger moves the pressed item follows it (none while it is off every item); lifting the finger
// activates the item it is on. A menu swallows the touches it claims unless told not to, so the layers
// below it never see a tap on a button.
//
// Subclasses may replace the touch handlers; the state and the selected item are theirs to read and set.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    // A menu as large as the window, positioned by its lower-left corner like a layer and placed at the
    // window's centre; callers move it (usually to the origin) before placing items in it.
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    // Menu::create(a, b) or Menu::create(a, b, nullptr); null entries are skipped.
    template <class... Items>
    static Menu* create(MenuItem* first, Items... rest) {
        return createWithArray(std::vector<MenuItem*>{first, static_cast<MenuItem*>(rest)...});
    }
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    // The item under a world point: the topmost enabled and visible item whose content holds the point.
    virtual MenuItem* getItemForTouch(Touch* touch);
    MenuItem* getSelectedItem() const { return _selectedItem; }
    State getState() const { return _state; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;

protected:
    Menu() = default;
    // Whether this menu and every ancestor are visible.
    bool isVisibleInTree() const;

    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;  // a child of the menu while set
    bool _enabled = true;
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained by the dispatcher while registered
};

}  // namespace engine
