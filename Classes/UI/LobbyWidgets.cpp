/*
 * Makes the parts that lobby panels are put together from: picture and nine-slice buttons,
 * captions, a dimming layer and a touch blocker. The captioned buttons are built from the plainer
 * helpers and get their text through label, which takes its font from SnakeManager. No state is
 * kept between calls, and the nodes come back without a parent, so the caller has to place and add
 * them.
 */
#include "UI/LobbyWidgets.h"

#include <algorithm>

#include "net/SnakeManager.h"
#include "platform/CommStr.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/widget/MenuItemSprite.h"

const engine::Rect LobbyWidgets::kPanelInsets(13.f, 13.f, 5.f, 5.f);
const engine::Color3B LobbyWidgets::kGreen(79, 190, 128);
const engine::Color3B LobbyWidgets::kGrey(146, 146, 146);

namespace {
constexpr int kTouchPriority = 1;
constexpr uint8_t kDimOpacity = 125;
constexpr float kDimWidth = 1280.f;
constexpr float kDimHeight = 720.f;
}

engine::MenuItemSprite* LobbyWidgets::imageButton(const std::string& image, const engine::MenuCallback& callback) {
    engine::Sprite* normal = engine::Sprite::create(image);
    engine::Sprite* pressed = engine::Sprite::create(image);
    // A button needs both states, so one missing picture replaces both with empty sprites; the
    // button then shows nothing but can still be built and given its callback.
    if (!normal || !pressed) {
        normal = engine::Sprite::create();
        pressed = engine::Sprite::create();
    }
    // Only the pressed sprite is dimmed, which is why the same picture is loaded into two sprites.
    pressed->setOpacity(kPressedOpacity);
    return engine::MenuItemSprite::create(normal, pressed, callback);
}

engine::MenuItemSprite* LobbyWidgets::captionButton(const std::string& image, const std::string& caption,
                                                    float fontSize, const engine::MenuCallback& callback) {
    engine::MenuItemSprite* item = imageButton(image, callback);
    engine::Label* title = label(caption, fontSize, engine::Color3B::WHITE);
    const engine::Size size = item->getContentSize();
    // The caption is a child of the button, so its position is relative to it: a 200 x 60 button
    // has its caption at (100, 30).
    title->setPosition(size.width / 2, size.height / 2);
    item->addChild(title, 1);
    return item;
}

engine::Node* LobbyWidgets::nineSlice(const std::string& image, const engine::Rect& insets, const engine::Size& size) {
    engine::Node* node = engine::Scale9Sprite::create(image, insets);
    // A plain node stands in for a missing picture and still receives the size below, so a button
    // made from it keeps its extent.
    if (!node) node = engine::Node::create();
    node->setContentSize(size);
    return node;
}

engine::MenuItemSprite* LobbyWidgets::sliceButton(const std::string& image, const engine::Rect& insets,
                                                  const engine::Size& size, const std::string& caption,
                                                  float fontSize, const engine::MenuCallback& callback) {
    engine::Node* normal = nineSlice(image, insets, size);
    engine::Node* pressed = nineSlice(image, insets, size);
    pressed->setOpacity(kPressedOpacity);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed, callback);
    // An empty caption adds no label at all. Otherwise the text is centred from the requested
    // size, which both slices share.
    if (!caption.empty()) {
        engine::Label* title = label(caption, fontSize, engine::Color3B::WHITE);
        title->setPosition(size.width / 2, size.height / 2);
        item->addChild(title, 1);
    }
    return item;
}

engine::Node* LobbyWidgets::dimLayer() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The layer is black at opacity 125 of 255, about half, and never smaller than 1280 x 720: a
    // visible area of 1560 x 720 gives 1560 x 720. It only draws; blocking touches is the job of
    // swallowTouches.
    engine::Node* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimOpacity),
                                                   std::max(kDimWidth, visible.width), std::max(kDimHeight, visible.height));
    dim->setPosition(0, 0);
    return dim;
}

engine::Label* LobbyWidgets::label(const std::string& text, float fontSize, const engine::Color3B& color) {
    engine::Label* label =
        engine::Label::createWithSystemFont(text, SnakeManager::getInstance()->getFonts(), fontSize);
    label->setColor(color);
    return label;
}

std::string LobbyWidgets::text(int n) { return CommStr::getCommStr()->getStr(n, CommStr::kSettingTable); }

engine::EventListenerTouchOneByOne* LobbyWidgets::swallowTouches(engine::Node* owner) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it then goes no further to listeners
    // behind the owner. Returning false would let it through despite the swallow flag.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::EventDispatcher* dispatcher = engine::Node::eventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, owner);
    dispatcher->setPriority(listener, kTouchPriority);
    return listener;
}
