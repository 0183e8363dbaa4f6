// Changes the target's scale to a value over a duration.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _toX = 1.f, _toY = 1.f;
    float _fromX = 1.f, _fromY = 1.f;
};

}  // namespace engine
