#include "game/foodLayer.h"

#include <typeinfo>

#include "engine/base/RefValue.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kFoodZ = 0;

}  // namespace

bool foodLayer::init() { return engine::Layer::init(); }

std::string foodLayer::foodSp(int kind) {
    if (kind >= 0 && kind < game::kPlainFoodKinds) return "node" + std::to_string(kind) + ".png";
    if (kind == kMagnetCode) return "node12.png";
    if (kind == kShieldCode) return "node13.png";
    if (kind == kBulletCode) return "node14.png";
    return "";
}

float foodLayer::foodSize(int value) {
    if (value == 2) return 1.25f;
    if (value == 3) return 1.5f;
    return 1.0f;
}

int foodLayer::foodValue(const engine::Node* node) {
    // Read for every item on every frame (the food grid): an exact type test is much cheaper than a
    // dynamic_cast through the hierarchy, and the value is only ever attached as an Integer.
    const engine::Ref* object = node ? node->getUserObject() : nullptr;
    if (!object || typeid(*object) != typeid(engine::Integer)) return 0;
    return static_cast<const engine::Integer*>(object)->getValue();
}

void foodLayer::removeFoodCallback(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void foodLayer::visit(engine::DrawList& list, const engine::AffineTransform& parentToScreen) {
    setReorderChildDirty(false);
    engine::Layer::visit(list, parentToScreen);
}

engine::Sprite* foodLayer::addFoodSprite(int tag, int kind, const engine::Vec2& position, int value) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(foodSp(kind));
    // A missing picture must not lose the food itself: its value is what the match counts.
    if (!sprite) sprite = engine::Sprite::create();
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    sprite->setScale(foodSize(value));
    sprite->setUserObject(engine::Integer::create(value));
    addChild(sprite, kFoodZ, tag);
    return sprite;
}
