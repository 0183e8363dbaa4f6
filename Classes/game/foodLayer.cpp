#include "game/foodLayer.h"

#include <typeinfo>

#include "engine/base/RefValue.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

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
    engine::SpriteFrame* frame =
        _spareItems.empty() ? nullptr : engine::SpriteFrameCache::getInstance().getSpriteFrameByName(foodSp(kind));
    if (frame) {
        // Field items only ever get a picture, a place, a scale and a value, so these four make it new.
        engine::RefPtr<engine::Sprite> spare = _spareItems.back();
        _spareItems.pop_back();
        spare->setSpriteFrame(frame);
        spare->setPosition(position);
        spare->setScale(foodSize(value));
        engine::Ref* held = spare->getUserObject();
        if (held && typeid(*held) == typeid(engine::Integer) && held->getReferenceCount() == 1)
            static_cast<engine::Integer*>(held)->setValue(value);
        else
            spare->setUserObject(engine::Integer::create(value));
        addChild(spare.get(), kFoodZ, tag);
        return spare.get();
    }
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

void foodLayer::keepForReuse(engine::Node* item) {
    if (_spareItems.size() >= kSpareItemLimit) return;
    // Only items with a picture: a plain stand-in for a missing frame is not worth keeping.
    auto* sprite = dynamic_cast<engine::Sprite*>(item);
    if (!sprite || !sprite->getTexture()) return;
    if (_spareItems.capacity() == 0) _spareItems.reserve(kSpareItemLimit);
    _spareItems.emplace_back(sprite);
}
