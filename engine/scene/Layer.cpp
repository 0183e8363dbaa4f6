/*
 * Sizes a new layer to the Director's design area, with its anchor centred but ignored for
 * positioning.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
