// One finger (or the mouse, touch 0) from the moment it goes down until it is lifted. Locations are in
// design coordinates (y up); the Director converts from screen pixels.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previousLocation; }
    Vec2 getStartLocation() const { return _startLocation; }
    // The movement since the previous location.
    Vec2 getDelta() const { return _location - _previousLocation; }

    // A new press: start, previous and current location all become `location`.
    void begin(int id, const Vec2& location);
    // A move (or the lift): the current location becomes the previous one.
    void moveTo(const Vec2& location);

private:
    Touch() = default;

    int _id = 0;
    Vec2 _location;
    Vec2 _previousLocation;
    Vec2 _startLocation;
};

}  // namespace engine
