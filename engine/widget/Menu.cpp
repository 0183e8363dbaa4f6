/*
 * Turns touches into item presses and activations through a two-state machine. A listener
 * registered at init forwards touches to the four handlers: a claimed touch moves the menu from
 * WAITING to TRACKING_TOUCH, moves shift the pressed item, and an end or cancel returns it to
 * WAITING. Hit testing, the state and the selected item are shared by these handlers, while child
 * removal and leaving the scene clear the selection so that it can't dangle.
 */
#include "engine/widget/Menu.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/scene/Director.h"
#include "engine/widget/MenuItem.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    // In a 960x640 window the menu sits at (480, 320), so an item at (0, 0) appears at the
    // window's centre, not its corner.
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    _enabled = true;
    _state = State::WAITING;

    // Running init again must not register a second listener. The handlers are virtual, so these
    // lambdas reach a subclass's overrides.
    if (!_touchListener) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        eventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    return true;
}

void Menu::setSwallowTouches(bool swallow) {
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Menu::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

// A hidden ancestor leaves this node's own visible flag set, so the whole parent chain is walked.
bool Menu::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    Vec2 location = touch->getLocation();
    // The children must be in drawing order before the reverse walk, which then meets the topmost
    // item first. Children that aren't menu items are passed over.
    sortAllChildren();
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(location)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    // A second finger is refused while one is tracked, because the state is no longer WAITING.
    if (_state != State::WAITING || !_enabled || !isVisibleInTree()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    _state = State::TRACKING_TOUCH;
    _selectedItem = item;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (_state != State::TRACKING_TOUCH) return;
    MenuItem* item = getItemForTouch(touch);
    // Staying on the same item, or off every item, causes no repeated selected() or unselected()
    // calls.
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (_state != State::TRACKING_TOUCH) return;
    // The item's callback may remove the menu from the scene (a screen closing itself).
    RefPtr<Menu> keepAlive(this);
    // State and selection are reset before the callback runs, so a callback that removes the menu
    // finds no press left to undo. The item is unpressed before activation because a toggle swaps
    // its face in activate().
    _state = State::WAITING;
    if (MenuItem* item = _selectedItem) {
        RefPtr<MenuItem> keepItem(item);
        _selectedItem = nullptr;
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (_state != State::TRACKING_TOUCH) return;
    RefPtr<Menu> keepAlive(this);
    _state = State::WAITING;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The pointer is dropped before the base class can release the child. Tracking goes on, so the
    // finger can still slide onto another item.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit() {
    // Without the return to WAITING, a menu taken away in mid-touch would refuse every touch after
    // being added again.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) _selectedItem->unselected();
        _selectedItem = nullptr;
        _state = State::WAITING;
    }
    Layer::onExit();
}

}  // namespace engine
