// Turns the target by an angle (degrees, clockwise) over a duration.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0.f;
    float _start = 0.f;
};

}  // namespace engine
