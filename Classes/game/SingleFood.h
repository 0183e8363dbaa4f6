// The food field of a single-player match: the initial spread, the food the map adds at run time (boost food,
// the remains of dead snakes), and the per-frame rules: eating by distance (the magnet doubles the reach),
// the flight of eaten food into the eater's head, power-up drops every 3 s and refills every 5 s.
#pragma once

#include <vector>

#include "game/foodLayer.h"

class SingleMap;
class SingleSnake;

class SingleFood : public foodLayer {
public:
    static constexpr float kEatReach = 60.f;
    static constexpr float kMagnetReach = 120.f;
    static constexpr int kPowerUpDrop = 5;     // power-ups dropped per period
    static constexpr int kRefillLimit = 999;   // a field holding more items than this is not refilled
    static constexpr int kRefillCount = 100;

    ENGINE_CREATE_FUNC(SingleFood)
    bool init() override;

    void initSingleFood(const std::vector<food>& records, SingleMap* map);
    void newFood(int kind, const engine::Vec2& point, int value);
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
    // Eating: every item is offered to the snakes in list order; the first within reach takes it.
    void eatFood();
    void eat(engine::Node* item, SingleSnake* snake);
    void dropPowerUps();
    void refill();


    SingleMap* _map = nullptr;
    int _nextId = 1000;
    float _refillTimer = 0.f;
    float _refillPeriod = 5.0f;
    float _properTimer = 3.0f;
    float _properPeriod = 3.0f;

    // Per-frame scratch of the eating test, kept to avoid an allocation per frame.
    struct Eater {
        SingleSnake* snake;
        engine::Vec2 head;
        float reachSquared;
    };
    std::vector<Eater> _eaters;
};
