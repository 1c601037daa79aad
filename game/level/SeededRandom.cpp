#include "game/level/SeededRandom.h"

#include <algorithm>
#include <random>

namespace game {

namespace {
// The engine's raw output is fixed by the standard; everything after it is ours.
std::mt19937& engine() {
    static std::mt19937 e(1u);
    return e;
}
}  // namespace

void SharedRandom::reseed(std::int32_t seed) {
    engine().seed(static_cast<std::uint32_t>(seed));
}

std::int32_t SharedRandom::range(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps 32 raw bits onto the span without the modulo's bias towards
    // small values.
    std::uint64_t r = static_cast<std::uint64_t>(engine()());
    return static_cast<std::int32_t>(static_cast<std::int64_t>(min) +
                                     static_cast<std::int64_t>((r * span) >> 32));
}

float SharedRandom::range(float a, float b) {
    float lo = std::min(a, b), hi = std::max(a, b);
    // 24 random bits give a fraction in [0, 1] with both ends reachable.
    float u = static_cast<float>(engine()() >> 8) / 16777215.0f;
    float v = lo + (hi - lo) * u;
    return std::clamp(v, lo, hi);
}

std::int32_t SeededRandom::generateRandomInt(std::int32_t seed, std::int32_t min,
                                             std::int32_t max) {
    SharedRandom::reseed(seed);
    return SharedRandom::range(min, max);
}

float SeededRandom::generateRandomFloat(std::int32_t seed, float min, float max) {
    SharedRandom::reseed(seed);
    return SharedRandom::range(min, max);
}

float SeededRandom::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
    float a = from - fromMin;
    float b = fromMax - fromMin;
    float q = a / b;
    float c = toMax - toMin;
    return toMin + q * c;
}

}  // namespace game
