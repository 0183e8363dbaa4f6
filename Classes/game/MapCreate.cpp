#include "game/MapCreate.h"

#include "engine/scene/Director.h"
#include "game/GMSnake.h"

bool MapCreate::init() { return engine::Layer::init(); }

MapCreate::~MapCreate() {
    for (GMSnake* snake : _snakeSp) snake->release();
    _snakeSp.clear();
    // A snake's destructor takes its world-layer trail off this layer; the base node destructor orphans every
    // child before it releases any, so that removal finds nothing left to change.
}

void MapCreate::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

void MapCreate::layerMove(const engine::Vec2& point) {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    _mapPos = engine::Vec2(visible.width / 2 - point.x, visible.height / 2 - point.y);
    setPosition(_mapPos);
}
