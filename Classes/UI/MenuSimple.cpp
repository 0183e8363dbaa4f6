/*
 * Turns raw touches into taps on items for a menu that sits inside scrolling content. onTouchBegan
 * decides whether the touch is claimed and notes where it began, onTouchMoved marks it as a drag
 * once it strays too far, and onTouchEnded activates the selected item unless a drag was marked.
 * The three share `moved`, `startPos` and the kept item, so they depend on being called in that
 * order for one touch. The removal methods are overridden to clear the item pointers along with
 * the children.
 */
#include "UI/MenuSimple.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/widget/MenuItem.h"
#include "engine/widget/MenuItemSprite.h"
#include "engine/widget/TableView.h"

MenuSimple* MenuSimple::create(bool swallow) {
    auto* menu = new (std::nothrow) MenuSimple();
    if (menu && menu->initSelf(swallow)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool MenuSimple::initSelf(bool swallow) {
    if (!engine::Menu::init()) return false;
    setEnabled(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(win.width / 2, win.height / 2);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setSwallowTouches(swallow);
    return true;
}

MenuSimple::~MenuSimple() { stopUpdate(); }

// The size is a separate argument because a table is tested by its view size, not its content
// size. Just the origin is converted to world space, so the test fits nodes that are neither
// scaled nor rotated.
bool MenuSimple::holds(engine::Node* node, const engine::Size& size, const engine::Vec2& worldPoint) {
    const engine::Vec2 origin = node->convertToWorldSpace(engine::Vec2());
    return engine::Rect(origin.x, origin.y, size.width, size.height).containsPoint(worldPoint);
}

engine::MenuItem* MenuSimple::getItemForTouchExt(engine::Touch* touch) {
    const engine::Vec2 location = touch->getLocation();
    const auto& children = getChildren();
    // Walking from last to first makes the later child win where two items overlap, as stacked
    // items do.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<engine::MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && holds(item, item->getContentSize(), location))
            return item;
    }
    return nullptr;
}

bool MenuSimple::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    const engine::Vec2 location = touch->getLocation();
    if (!holds(this, getContentSize(), location)) return false;
    engine::MenuItem* item = getItemForTouchExt(touch);
    // With the default settings the item activated last refuses a second tap: the touch is not
    // claimed at all.
    if (!item || (item == keptItem && !allowRetouch)) return false;
    if (clipNode && !holds(clipNode, clipNode->getViewSize(), location)) return false;
    moved = false;
    startPos = location;
    if (!engine::Menu::onTouchBegan(touch, event)) return false;
    if (longPressMode) {
        stopUpdate();
        scheduleUpdate();
    }
    if (stackItems) relayoutChildPos();
    return true;
}

void MenuSimple::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 location = touch->getLocation();
    // From (100, 100), a move to (119, 85) is still a tap, while (120, 100) is a drag because 20
    // is not below the threshold. Once set, `moved` stays set until the next touch begins, so
    // sliding back does not restore the tap.
    if (std::fabs(location.x - startPos.x) < kMoveThreshold && std::fabs(location.y - startPos.y) < kMoveThreshold)
        return;
    moved = true;
    if (keptItem) keptItem->unselected();
    if (_selectedItem && _selectedItem != keptItem) _selectedItem->unselected();
    if (stackItems) relayoutChildPos();
}

void MenuSimple::onTouchEnded(engine::Touch*, engine::Event*) {
    if (_state != State::TRACKING_TOUCH) engine::log("[Menu onTouchEnded] -- invalid state");
    // An item's callback may rebuild the table row that holds this menu.
    engine::RefPtr<MenuSimple> keepAlive(this);
    if (longPressMode) stopUpdate();
    if (_selectedItem && !moved) {
        // Holds the item through its callback: if the callback empties the menu, getParent() below
        // still needs a live object.
        engine::RefPtr<engine::MenuItem> keepItem(_selectedItem);
        if (keptItem) keptItem->unselected();
        _selectedItem->unselected();
        engine::MenuItem* activated = _selectedItem;
        if (!(longPressMode && longPressed)) activated->activate();
        // The callback may have emptied the menu; keep only an item that is still ours.
        if (activated->getParent() == this) {
            keptItem = activated;
            if (!keepSelection) {
                keptItem->unselected();
                keptItem = nullptr;
                _selectedItem = nullptr;
            }
        }
        if (stackItems) relayoutChildPos();
    }
    _state = State::WAITING;
}

void MenuSimple::update(float dt) {
    holdTime += dt;
    if (holdTime >= kLongPressSeconds) longPressed = true;
}

void MenuSimple::stopUpdate() {
    holdTime = 0.f;
    unscheduleUpdate();
    longPressed = false;
}

void MenuSimple::relayoutChildPos() {
    if (!stackItems) return;
    std::vector<engine::RefPtr<engine::Node>> held(getChildren().begin(), getChildren().end());
    int y = static_cast<int>(getContentSize().height);
    for (auto& child : held) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(child.get());
        if (!item) continue;
        const float h = item->getContentSize().height;
        // In a menu 100 high with items 42 high, the first centre is 100 - 20 = 80 and y drops to
        // 60; the second centre is 40 and y drops to 20.
        item->setPositionY(y - (h - 2) / 2);
        y = static_cast<int>(y - (h - 2));
    }
}

void MenuSimple::removeChild(engine::Node* child, bool cleanup) {
    // keptItem is a plain pointer that later touches dereference, so it must be cleared when its
    // item goes.
    if (child && child == keptItem) keptItem = nullptr;
    engine::Menu::removeChild(child, cleanup);
}

void MenuSimple::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void MenuSimple::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    keptItem = nullptr;
    engine::Menu::removeAllChildrenWithCleanup(cleanup);
}
