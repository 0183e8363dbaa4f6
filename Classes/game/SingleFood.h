// The food field of a single-player match. This holds the field itself: the initial spread and the food
// that the map adds at run time (boost food, the remains of dead snakes). Eating, the magnet's reach, the
// flight of eaten food, refilling and power-up drops are rules of their own that join as the layer's
// per-frame update.
#pragma once

#include <vector>

#include "foodLayer.h"

class SingleMap;

class SingleFood : public foodLayer {
public:
    ENGINE_CREATE_FUNC(SingleFood)
    bool init() override;

    void initSingleFood(const std::vector<food>& records, SingleMap* map);
    void newFood(int kind, const engine::Vec2& point, int value);

    int getNextId() const { return _nextId; }

protected:
    SingleMap* _map = nullptr;
    int _nextId = 1000;
    float _refillTimer = 0.f;
    float _refillPeriod = 5.0f;
    float _properTimer = 3.0f;
    float _properPeriod = 3.0f;
};
