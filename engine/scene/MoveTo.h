// Moves the target in a straight line to a point over a duration.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // A new end point, for an action run again (a pooled flight to a new place); takes effect at its next start.
    void setEndPosition(const Vec2& position) { _end = position; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _end;
    Vec2 _start;
};

}  // namespace engine
