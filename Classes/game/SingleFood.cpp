#include "SingleFood.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/render/SpriteFrameCache.h"

namespace {
const char* const kFoodSheet = "node/node.plist";
}

bool SingleFood::init() {
    if (!foodLayer::init()) return false;
    srand48(static_cast<long>(engine::Clock::timeOfDay().microseconds));
    return true;
}

void SingleFood::initSingleFood(const std::vector<food>& records, SingleMap* map) {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kFoodSheet);
    for (const food& record : records) addFoodSprite(record.id, record.kind, record.position, record.value);
    _map = map;
}

void SingleFood::newFood(int kind, const engine::Vec2& point, int value) {
    addFoodSprite(_nextId, kind, point, value);
    ++_nextId;
}
