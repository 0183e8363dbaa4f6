#include "engine/backend/Backend.h"

#include "engine/backend/none/NoneBackend.h"

namespace engine {

std::unique_ptr<Backend> createBackend(const std::string& name) {
    if (name == "none") return std::make_unique<NoneBackend>();
    return nullptr;
}

}  // namespace engine
