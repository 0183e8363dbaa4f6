// The engine's own 32-bit Mersenne Twister. The game draws most numbers from the C library's lrand48; this
// generator serves the few draws that the game takes from the engine (uniform reals for robot escapes).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = std::mt19937::default_seed) : _engine(seed) {}

    void seed(uint32_t value) { _engine.seed(value); }
    uint32_t next() { return static_cast<uint32_t>(_engine()); }
    // Uniform in [lo, hi).
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_engine); }
    float realf(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_engine); }
    // Uniform in [lo, hi], both ends included.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_engine); }

    // The process-wide generator behind the engine's random-number functions.
    static Random& shared();

private:
    std::mt19937 _engine;
};

}  // namespace engine
