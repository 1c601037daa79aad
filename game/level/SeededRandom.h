#pragma once
// The one shared random generator of the process and the seeded helpers. The mapping of
// raw output to ranges is our own (not the standard library's distributions), so a seed
// gives the same values on every machine and compiler.
#include <cstdint>

namespace game {

class SharedRandom {
  public:
    static void reseed(std::int32_t seed);
    // Uniform in [min, max); min when max <= min.
    static std::int32_t range(std::int32_t min, std::int32_t max);
    // Uniform between a and b, both included; the bounds may come in either order.
    static float range(float a, float b);
};

class SeededRandom {
  public:
    static std::int32_t generateRandomInt(std::int32_t seed, std::int32_t min, std::int32_t max);
    static float generateRandomFloat(std::int32_t seed, float min, float max);
    static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);
};

// Seed arithmetic on level numbers wraps instead of overflowing.
inline std::int32_t seedAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t seedMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace game
