/*
 * Keeps the food and power-ups of a single-player field as children of this layer. Each frame
 * first matches items to snake heads through the eating grid, applies the meals and sets the eaten
 * nodes aside for reuse, then runs two timers that add power-ups and plain food. What flies toward
 * the eater's head is a separate sprite from a pool, so the item itself is free at once. An item's
 * value tells its nature: above kMaxMassValue it is a power-up code, otherwise mass.
 */
#include "game/SingleFood.h"

#include <algorithm>
#include <cstdlib>

#include "SinglePlayScene.h"
#include "engine/base/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ControlBt.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"

using engine::Vec2;

namespace {
constexpr float kFieldMin = 100.f;
constexpr float kFieldSpan = 3000.f;
constexpr int kPowerUpKinds = 3;
constexpr int kPlainValue = 1;
}  // namespace

SingleFood::SingleFood() : _eatingGrid(SingleMap::kFieldSize, kEatingCellSize) {}

bool SingleFood::init() {
    if (!foodLayer::init()) return false;
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    return true;
}

void SingleFood::initSingleFood(const std::vector<food>& records, SingleMap* map) {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(foodLayer::kFoodSheet);
    for (const food& record : records) addFoodSprite(record.id, record.kind, record.position, record.value);
    reserveItems(records.size());
    _map = map;
    scheduleUpdate();
}

void SingleFood::reserveItems(size_t items) {
    size_t held = getChildrenCount() + _spareItems.size();
    size_t wanted = std::max(items, getChildrenCount()) + kPreparedItems;
    // Children and spares both count as held, and the test keeps the unsigned subtraction from
    // wrapping.
    if (held < wanted) prepareSpares(wanted - held);
    // Sized now rather than by the first frame's meals.
    _itemPositions.reserve(wanted);
    _eatingGrid.reserve(wanted);
    _eaterSnakes.reserve(SingleMap::kPopulation);
    _eaters.reserve(SingleMap::kPopulation);
    _meals.reserve(kPreparedMeals);
    _eaten.reserve(kPreparedMeals);
}

void SingleFood::newFood(int kind, const Vec2& point, int value) {
    addFoodSprite(_nextId, kind, point, value);
    ++_nextId;
}

int SingleFood::properType(int draw) {
    if (draw == 0) return kMagnetCode;
    if (draw == 1) return kBulletCode;
    return kShieldCode;
}

Vec2 SingleFood::randomFieldPoint() {
    float x = static_cast<float>(game::unitRandom() * kFieldSpan + kFieldMin);
    float y = static_cast<float>(game::unitRandom() * kFieldSpan + kFieldMin);
    return Vec2(x, y);
}

void SingleFood::update(float dt) {
    eatFood();

    // The timer is tested before this frame's dt is added, so the drop comes one frame after the
    // period is reached, and the time beyond the period is discarded.
    if (_properTimer >= _properPeriod) {
        dropPowerUps();
        _properTimer = 0.f;
    }
    _properTimer += dt;

    if (_refillTimer >= _refillPeriod) {
        // Power-ups are children too and count toward the limit. The timer restarts even when the
        // field is full enough, so the next look comes a whole period later.
        if (static_cast<int>(getChildrenCount()) <= kRefillLimit) refill();
        _refillTimer = 0.f;
    }
    _refillTimer += dt;
}

void SingleFood::eatFood() {
    if (!_map) return;
    // Heads and reaches do not change while food is eaten, so they are read once per frame.
    _eaterSnakes.clear();
    _eaters.clear();
    for (const engine::RefPtr<SingleSnake>& snake : _map->getSingleSnake()) {
        if (snake->getBody().empty()) continue;
        float reach = snake->getEatDistanse() ? kMagnetReach : kEatReach;
        // Both lists must grow together: a meal's eater index, found from _eaters, is used to pick
        // the snake from _eaterSnakes.
        _eaterSnakes.push_back(snake.get());
        _eaters.push_back({snake->getBody()[0]->getPosition(), reach * reach});
    }
    if (_eaters.empty()) return;

    const std::vector<engine::Node*>& items = getChildren();
    _itemPositions.clear();
    for (const engine::Node* item : items) _itemPositions.push_back(item->getPosition());
    _eatingGrid.findMeals(_itemPositions, _eaters, _meals);
    if (_meals.empty()) return;
    _eaten.clear();
    // Meals name items by their place in the child list, so the nodes are looked up before eating
    // can alter that list.
    for (const EatingGrid::Meal& meal : _meals) _eaten.push_back(items[meal.item]);
    for (size_t i = 0; i < _meals.size(); ++i) eat(_eaten[i], _eaterSnakes[_meals[i].eater]);
    // Set aside while they are still children, since removal may drop the last reference to a
    // node.
    for (engine::Node* item : _eaten) keepForReuse(item);
    removeChildren(_eaten, true);
}

void SingleFood::eat(engine::Node* item, SingleSnake* snake) {
    int value = foodValue(item);
    if (value > kMaxMassValue) {
        if (snake->getUserId() == SnakeManager::getInstance()->getUserId()) {
            SinglePlayScene* scene = _map->getSinglePlay();
            if (ControlBt* control = scene ? scene->getControlBt() : nullptr) control->addProper(value);
        }
        snake->addProper(value);
        _map->getMatchStats().properEaten();
    } else {
        snake->_addMess(value);
        // Only robots' plain meals are counted here, whereas power-ups above are counted for every
        // snake.
        if (snake->getUserId() != SnakeManager::getInstance()->getUserId()) _map->getMatchStats().robotAte(value);
    }

    auto* sprite = dynamic_cast<engine::Sprite*>(item);
    engine::Sprite* copy = sprite && sprite->getTexture() ? flightCopy(*sprite) : engine::Sprite::create();
    if (copy) {
        copy->setPosition(item->getPosition());
        copy->setScale(foodSize(value));
        _map->foodMove(copy, snake->getBody()[0]->getPosition());
    }
}

void SingleFood::prepareFlights(size_t copies) {
    _flights.reserve(copies);
    while (_flights.size() < copies) {
        engine::Sprite* copy = engine::Sprite::create();
        if (!copy) return;
        _flights.emplace_back(copy);
    }
}

engine::Sprite* SingleFood::flightCopy(const engine::Sprite& item) {
    // A copy whose flight is over has left the map, and only this list still holds it.
    engine::Sprite* copy = nullptr;
    // The search starts after the copy handed out last and goes round once: with three copies and
    // _nextFlight at 2 it tries 0, 1, 2. If all are in use the pool grows by one; an empty pool
    // skips the loop and so the modulo by zero.
    for (size_t n = 0; n < _flights.size() && !copy; ++n) {
        _nextFlight = (_nextFlight + 1) % _flights.size();
        engine::Sprite* candidate = _flights[_nextFlight].get();
        if (candidate->getReferenceCount() == 1 && !candidate->getParent()) copy = candidate;
    }
    if (!copy) {
        copy = engine::Sprite::create();
        if (!copy) return nullptr;
        _flights.emplace_back(copy);
    }
    copy->setPictureOf(item);
    return copy;
}

void SingleFood::dropPowerUps() {
    for (int n = 0; n < kPowerUpDrop; ++n) {
        int code = properType(static_cast<int>(lrand48() % kPowerUpKinds));
        Vec2 point = randomFieldPoint();
        // The code serves as kind and as value, and the value is what lets eat recognise a
        // power-up.
        addFoodSprite(_nextId, code, point, code);
        ++_nextId;
    }
}

void SingleFood::refill() {
    for (int n = 0; n < kRefillCount; ++n) {
        int kind = static_cast<int>(lrand48() % game::kPlainFoodKinds);
        Vec2 point = randomFieldPoint();
        // The kind varies, but each plain item is worth the same mass of 1.
        addFoodSprite(_nextId, kind, point, kPlainValue);
        ++_nextId;
    }
}
