// The world's one random source: a 32-bit Mersenne Twister seeded from the room's seed. Its raw output is
// fixed by the standard, and the conversions below are our own, so a seed replays the same match on every
// compiler and library.
#pragma once

#include <cstdint>
#include <random>

namespace sim {

class Rng {
public:
    explicit Rng(uint64_t seed);
    // Uniform in [0, 1).
    double unit();
    // Uniform integer in [0, n); 0 when n <= 0.
    int below(int n);
    // Uniform in [lo, hi).
    float range(float lo, float hi);

private:
    std::mt19937 _gen;
};

}  // namespace sim
