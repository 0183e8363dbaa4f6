// Fades the target down to full transparency.
#pragma once

#include "engine/scene/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

}  // namespace engine
