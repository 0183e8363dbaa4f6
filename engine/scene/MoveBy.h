// Moves the target by an offset over a duration, from wherever it is when the action starts.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta;
    Vec2 _start;
};

}  // namespace engine
