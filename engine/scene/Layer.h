// A full-screen node that groups a screen's content and its input listeners; sized to the design area and
// positioned by its lower-left corner.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    ENGINE_CREATE_FUNC(Layer)
    bool init() override;
};

}  // namespace engine
