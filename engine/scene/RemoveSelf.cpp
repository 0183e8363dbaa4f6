/*
 * Takes the target out of its parent whatever t is, cancelling the target's timers and other
 * actions too.
 */
#include "engine/scene/RemoveSelf.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create() {
    auto* action = new (std::nothrow) RemoveSelf();
    if (action) action->autorelease();
    return action;
}

void RemoveSelf::update(float t) {
    if (_target) _target->removeFromParentAndCleanup(true);
}

}  // namespace engine
