// A menu for items that sit in the cells of a scrolling table view. It tells a tap from a drag: an item
// fires only when the finger comes up within 20 points (on both axes) of where it went down, and only when
// the touch began inside the visible window of the table that holds it, so a press on the part of a row
// scrolled out of view is refused. Created not to swallow, the table underneath still sees the finger and
// scrolls. The item activated last is kept; whether it may be touched again is a setting.
//
// The long-press threshold and the vertical stacking are kept for menus that want them; nothing in the game
// turns them on, so they have no setters.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/widget/Menu.h"

namespace engine {
class MenuItem;
class Node;
class TableView;
}  // namespace engine

class MenuSimple : public engine::Menu {
public:
    // A finger that travels this far on either axis is a drag, not a tap.
    static constexpr float kMoveThreshold = 20.f;
    // Held this long, a press counts as a long press.
    static constexpr float kLongPressSeconds = 0.4f;

    // `swallow`: whether its touch listener swallows the touches it claims.
    static MenuSimple* create(bool swallow);
    bool initSelf(bool swallow);
    ~MenuSimple() override;

    // Touches outside this table's visible window are refused; null: no such test.
    void setClipNode(engine::TableView* table) { clipNode = table; }
    engine::TableView* getClipNode() const { return clipNode; }
    void setAllowRetouch(bool allow) { allowRetouch = allow; }
    bool isAllowRetouch() const { return allowRetouch; }
    engine::MenuItem* getKeptItem() const { return keptItem; }
    bool isMoved() const { return moved; }

    // The last added visible, enabled item whose rectangle holds the touch; null when none does.
    engine::MenuItem* getItemForTouchExt(engine::Touch* touch);
    // Stacks the items from the top of the menu down, each overlapping the last by 2 points.
    void relayoutChildPos();
    void update(float dt) override;
    void stopUpdate();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

private:
    MenuSimple() = default;
    // A world point inside the node's rectangle: its world-space origin with this size.
    static bool holds(engine::Node* node, const engine::Size& size, const engine::Vec2& worldPoint);

    engine::TableView* clipNode = nullptr;  // not owned; the table outlives the cells that hold its menus
    bool moved = false;
    engine::Vec2 startPos;
    engine::MenuItem* keptItem = nullptr;  // a child of the menu while set
    float holdTime = 0.f;
    bool longPressed = false;
    bool allowRetouch = false;
    bool keepSelection = true;
    bool longPressMode = false;
    bool stackItems = false;
};
