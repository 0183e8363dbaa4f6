/*
 * Turns raw generator outputs into fractions, integers and ranges; each draw advances one
 * sequence, so the order of calls decides the results.
 */
#include "sim/Rng.h"

namespace sim {

Rng::Rng(uint64_t seed) : _gen(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))) {}

double Rng::unit() {
    return static_cast<double>(_gen()) / 4294967296.0;
}

int Rng::below(int n) {
    // Nothing is drawn here, so the sequence stays put.
    if (n <= 0) return 0;
    return static_cast<int>(_gen() % static_cast<uint32_t>(n));
}

float Rng::range(float lo, float hi) {
    return static_cast<float>(lo + unit() * (static_cast<double>(hi) - lo));
}

}  // namespace sim
