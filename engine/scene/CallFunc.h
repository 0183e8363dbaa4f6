// Calls a function once, at its place in a sequence (or at once when run alone).
#pragma once

#include <functional>

#include "engine/scene/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

private:
    std::function<void()> _function;
};

}  // namespace engine
