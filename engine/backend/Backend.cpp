/*
 * Turns a backend's name into a new instance that is not opened yet; the match is exact and
 * case-sensitive, with no default backend.
 */
#include "engine/backend/Backend.h"

#include "engine/backend/none/NoneBackend.h"
#include "engine/backend/offscreen/OffscreenBackend.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace engine {

std::unique_ptr<Backend> createBackend(const std::string& name) {
    if (name == "none") return std::make_unique<NoneBackend>();
    if (name == "offscreen") return std::make_unique<OffscreenBackend>();
    if (name == "sdl") return std::make_unique<SdlBackend>();
    return nullptr;
}

}  // namespace engine
