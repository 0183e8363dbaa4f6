/*
 * Holds the callback and enabled state behind a tappable node, and tests points against its
 * content in local space.
 */
#include "engine/widget/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(const MenuCallback& callback) {
    MenuItem* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove this item (and drop the last reference to it) while it runs.
    RefPtr<MenuItem> keepAlive(this);
    // Runs a copy, since the callback may call setCallback() and replace the function being
    // executed.
    MenuCallback callback = _callback;
    callback(this);
}

Rect MenuItem::rect() const {
    // With position (100, 50), size 40x20 and a centred anchor this gives origin (80, 40). Scale
    // and rotation are not applied.
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.f, 0.f, _contentSize.width, _contentSize.height).containsPoint(local);
}

}  // namespace engine
