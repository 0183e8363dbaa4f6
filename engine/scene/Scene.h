// The root of a screen's scene graph: a node the size of the design area, positioned by its lower-left
// corner at the origin. The Director runs one scene at a time.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    ENGINE_CREATE_FUNC(Scene)
    bool init() override;
};

}  // namespace engine
