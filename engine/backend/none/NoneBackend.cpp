/*
 * Accepts a positive surface size and remembers it; a zero or negative side is refused.
 */
#include "engine/backend/none/NoneBackend.h"

namespace engine {

bool NoneBackend::open(int width, int height, const std::string& title) {
    if (width <= 0 || height <= 0) return false;
    _size = Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

}  // namespace engine
