#include "game/foodLayer.h"

#include <typeinfo>

#include "PlayScene.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "net/SnakeManager.h"
#include "engine/base/RefValue.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Actions.h"
#include "msg_snakesgame.pb.h"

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

void foodLayer::prepareSpares(size_t count) {
    for (size_t n = 0; n < count && _spareItems.size() < kSpareItemLimit; ++n) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(foodSp(0));
        if (!sprite) return;
        sprite->setUserObject(engine::Integer::create(0));
        keepForReuse(sprite);
    }
}

void foodLayer::initFood(const std::vector<food>& records, MapCreate* map) {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kFoodSheet);
    for (const food& record : records) addFoodSprite(record.id, record.kind, record.position, record.value);
    _onlineMap = map;
}

void foodLayer::refreshFood(Snake::BroadFood* message) {
    if (!message) return;
    for (const Snake::Food& item : message->food()) {
        const int value = static_cast<int>(item.mess());
        // An id the server hands out again replaces the item left under it, which no eat could reach.
        if (engine::Node* old = getChildByTag(item.foodid())) old->removeFromParentAndCleanup(true);
        addFoodSprite(item.foodid(), item.type(), engine::Vec2(item.point().x(), item.point().y()), value);
        if (item.has_userid() && _onlineMap)
            if (GMSnake* shedder = _onlineMap->findSnake(item.userid())) shedder->_addMess(-value);
    }
}

void foodLayer::eatFood(Snake::BroadSnakeEat* message) {
    if (!message) return;
    GMSnake* eater = _onlineMap ? _onlineMap->findSnake(message->userid()) : nullptr;
    const bool byPlayer = message->userid() == SnakeManager::getInstance()->getUserId();
    ControlBt* control =
        _onlineMap && _onlineMap->getPlaySceneTarget() ? _onlineMap->getPlaySceneTarget()->getControlBt() : nullptr;
    for (int id : message->foodid()) {
        engine::Node* item = getChildByTag(id);
        if (!item) continue;
        const int value = foodValue(item);
        const bool powerUp = value == kMagnetCode || value == kBulletCode || value == kShieldCode;
        if (powerUp) {
            if (byPlayer && eater && control) control->addProper(value);
        } else if (eater) {
            eater->_addMess(value);
        }
        // On its way into the eater the item is no longer on the field: no later message can find it.
        item->setTag(engine::Node::kInvalidTag);
        const engine::Vec2 target = eater ? eater->getNextPos() : item->getPosition();
        item->runAction(engine::Sequence::create(engine::MoveTo::create(kEatenFoodFlight, target),
                                                 engine::CallFunc::create([this, item]() { removeFoodCallback(item); })));
    }
}

void foodLayer::addGear(int, int id, const engine::Vec2& point, float scale) {
    engine::Sprite* gear = engine::Sprite::create(kGearImage);
    if (!gear) return;
    gear->setPosition(point);
    gear->setScale(scale);
    // Found by name, not tag: the tags of this layer are food ids, which a gear's id must not shadow.
    gear->setName("gear" + std::to_string(id));
    addChild(gear, kGearZ);
    gear->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGearTurnSeconds, 360.f)));
}
