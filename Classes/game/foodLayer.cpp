#include "foodLayer.h"

#include "engine/base/RefValue.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kPlainKinds = 12;
constexpr int kFoodZ = 0;

}  // namespace

bool foodLayer::init() { return engine::Layer::init(); }

std::string foodLayer::foodSp(int kind) {
    if (kind >= 0 && kind < kPlainKinds) return "node" + std::to_string(kind) + ".png";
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
    auto* value = dynamic_cast<engine::Integer*>(node ? node->getUserObject() : nullptr);
    return value ? value->getValue() : 0;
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
