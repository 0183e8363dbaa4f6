/*
 * Builds the shared generator on first use, with the default seed.
 */
#include "engine/base/Random.h"

namespace engine {

Random& Random::shared() {
    static Random generator;
    return generator;
}

}  // namespace engine
