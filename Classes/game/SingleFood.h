// The food field of a single-player match: the initial spread, the food the map adds at run time (boost food,
// the remains of dead snakes), and the per-frame rules: eating by distance (the magnet doubles the reach),
// the flight of eaten food into the eater's head, power-up drops every 3 s and refills every 5 s.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "game/EatingGrid.h"
#include "game/foodLayer.h"

class SingleMap;
class SingleSnake;

class SingleFood : public foodLayer {
public:
    static constexpr const char* kFoodSheet = "node/node.plist";  // every food picture, one texture
    static constexpr float kEatReach = 60.f;
    static constexpr float kMagnetReach = 120.f;
    static constexpr int kPowerUpDrop = 5;     // power-ups dropped per period
    static constexpr int kRefillLimit = 999;   // a field holding more items than this is not refilled
    static constexpr int kRefillCount = 100;
    // Items made ahead of the field's size, for the remains of the first long snakes to die.
    static constexpr size_t kPreparedItems = 512;
    // Meals one frame finds, made room for ahead: a match's first frame has the most, every new head
    // eating what it spawned on (about a dozen among 11 snakes).
    static constexpr size_t kPreparedMeals = 64;
    // Cells of the eating test's grid: a magnet's reach spans at most 3 x 3 of them.
    static constexpr float kEatingCellSize = 128.f;

    ENGINE_CREATE_FUNC(SingleFood)
    SingleFood();
    bool init() override;

    void initSingleFood(const std::vector<food>& records, SingleMap* map);
    // Makes items ahead, so that a field of `items` (or of what it holds now, if more) takes kPreparedItems
    // more (a long snake's remains) without a new sprite: for a field kept larger than the match's own
    // refills keep it. The eating test's lists get room for such a field and a match's snakes too.
    void reserveItems(size_t items);
    void newFood(int kind, const engine::Vec2& point, int value);
    // Makes flight copies until `copies` are kept, so that up to that many eaten items in the air at once
    // take made ones; more are made as they are needed.
    void prepareFlights(size_t copies);
    void update(float dt) override;

    // Power-up food code of a draw in 0-2: magnet, bullet, shield.
    static int properType(int draw);
    // A point where food may be put: x, then y, each a draw from [100, 3100).
    static engine::Vec2 randomFieldPoint();
    // A food whose value exceeds this is a power-up, not mass.
    static constexpr int kMaxMassValue = 4;

    int getNextId() const { return _nextId; }
    float getRefillTimer() const { return _refillTimer; }
    float getProperTimer() const { return _properTimer; }

protected:
    // Eating: every item is offered to the snakes in list order; the first within reach takes it, and the
    // items go in child order.
    void eatFood();
    // What eating an item does for its eater, and its flight; the eaten items leave the field together.
    void eat(engine::Node* item, SingleSnake* snake);
    // The copy that flies into the eater's head, showing the item's picture: one whose earlier flight has
    // ended when there is one, so that eating allocates no sprite in a steady match.
    engine::Sprite* flightCopy(const engine::Sprite& item);
    void dropPowerUps();
    void refill();


    SingleMap* _map = nullptr;
    int _nextId = 1000;
    float _refillTimer = 0.f;
    float _refillPeriod = 5.0f;
    float _properTimer = 3.0f;
    float _properPeriod = 3.0f;

    // The eating test's grid and per-frame scratch, kept to avoid an allocation per frame.
    EatingGrid _eatingGrid;
    std::vector<SingleSnake*> _eaterSnakes;
    std::vector<EatingGrid::Eater> _eaters;
    std::vector<engine::Vec2> _itemPositions;
    std::vector<EatingGrid::Meal> _meals;
    std::vector<engine::Node*> _eaten;
    std::vector<engine::RefPtr<engine::Sprite>> _flights;
    size_t _nextFlight = 0;
};
