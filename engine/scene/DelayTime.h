// Does nothing for a duration; a pause inside a sequence.
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

}  // namespace engine
