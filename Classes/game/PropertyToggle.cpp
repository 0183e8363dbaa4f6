/*
 * Stacks two face sprites, one visible at a time, and turns a tap into a flip plus a callback. The
 * touch listener made in init claims touches that begin inside the visible node; on release inside
 * it calls activate, which changes the face through setSelectedIndex before calling back.
 */
#include "PropertyToggle.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/Sprite.h"

PropertyToggle* PropertyToggle::create(const std::string& offImage, const std::string& onImage, Callback callback) {
    auto* toggle = new (std::nothrow) PropertyToggle();
    if (toggle && toggle->init(offImage, onImage, std::move(callback))) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

bool PropertyToggle::init(const std::string& offImage, const std::string& onImage, Callback callback) {
    if (!engine::Node::init()) return false;
    _callback = std::move(callback);
    const std::string images[2] = {offImage, onImage};
    engine::Size size;
    for (int i = 0; i < 2; ++i) {
        _faces[i] = engine::Sprite::create(images[i]);
        // An empty sprite stands in for a picture that yields none, so setSelectedIndex can use
        // both faces without a null test.
        if (!_faces[i]) _faces[i] = engine::Sprite::create();
        _faces[i]->setAnchorPoint(engine::Vec2(0, 0));
        addChild(_faces[i]);
        // The wider face gives the whole size, its height included, and that one size is the tap
        // area for both faces.
        if (_faces[i]->getContentSize().width > size.width) size = _faces[i]->getContentSize();
    }
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setSelectedIndex(0);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return isVisible() && containsTouch(touch);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (containsTouch(touch)) activate();
    };
    eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Any index but 0 selects face 1. No callback runs, so code can set the face silently.
void PropertyToggle::setSelectedIndex(int index) {
    _selected = index == 0 ? 0 : 1;
    _faces[0]->setVisible(_selected == 0);
    _faces[1]->setVisible(_selected == 1);
}

void PropertyToggle::activate() {
    // Flipped first, so that the callback already reads the new index.
    setSelectedIndex(1 - _selected);
    if (_callback) _callback(this);
}

bool PropertyToggle::containsTouch(const engine::Touch* touch) const {
    engine::Vec2 local = convertToNodeSpace(touch->getLocation());
    const engine::Size& size = getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}
