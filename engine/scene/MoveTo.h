// Moves the target in a straight line to a point over a duration.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _end;
    Vec2 _start;
};

}  // namespace engine
