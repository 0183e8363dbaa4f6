/*
 * Creates touches and tracks their locations. begin() makes all three locations equal, so the
 * delta starts at zero; each moveTo() then shifts current into previous.
 */
#include "engine/event/Touch.h"

#include <new>

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    Touch* touch = new (std::nothrow) Touch();
    if (!touch) return nullptr;
    touch->begin(id, location);
    touch->autorelease();
    return touch;
}

void Touch::begin(int id, const Vec2& location) {
    _id = id;
    _location = location;
    _previousLocation = location;
    _startLocation = location;
}

void Touch::moveTo(const Vec2& location) {
    _previousLocation = _location;
    _location = location;
}

}  // namespace engine
