// Removes its target from the parent, with clean-up; the usual last step of a fade-out sequence.
#pragma once

#include "engine/scene/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;
};

}  // namespace engine
