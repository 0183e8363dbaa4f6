// Fades the target up to full opacity.
#pragma once

#include "engine/scene/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

}  // namespace engine
