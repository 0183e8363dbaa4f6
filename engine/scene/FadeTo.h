// Changes the target's opacity to a value over a duration; FadeIn and FadeOut go to 255 and 0.
#pragma once

#include <cstdint>

#include "engine/scene/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    bool initWithOpacity(float duration, uint8_t opacity);

private:
    uint8_t _to = 255;
    uint8_t _from = 255;
};

}  // namespace engine
