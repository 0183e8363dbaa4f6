/*
 * Deletes an object when its last reference goes, and lets the pool postpone a release until
 * clear().
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    assert(_referenceCount > 0 && "release of an object with no reference left");
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::clear() {
    // Releasing can run destructors that autorelease more objects; taking the list out first keeps
    // the loop's iterators valid while those land in _objects.
    std::vector<Ref*> draining;
    draining.swap(_objects);
    for (Ref* object : draining) object->release();
    // Every frame fills the pool again: its storage is kept, unless releasing refilled it meanwhile.
    if (_objects.empty()) {
        draining.clear();
        _objects.swap(draining);
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
