/*
 * Supplies frame durations and per-step input: a seeded sequence for headless frames, a split of
 * real frames into bounded steps, and an input wrapper that replays the held pointer on repeated
 * steps.
 */
#include "app/FrameTime.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// splitmix64: small, fast, and the same sequence on every platform.
std::uint64_t nextBits(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

FrameTimes::FrameTimes(double dt, double jitter, std::uint64_t seed)
    : dt_(dt), jitter_(jitter), state_(seed) {}

float FrameTimes::next() {
    if (!(jitter_ > 0.0)) return static_cast<float>(dt_);
    // The shift keeps 53 bits, which a double holds exactly, so u never rounds up to 1.
    const double u = static_cast<double>(nextBits(state_) >> 11) * 0x1.0p-53;  // [0, 1)
    return static_cast<float>(dt_ * (1.0 + jitter_ * (2.0 * u - 1.0)));
}

FrameSplit splitRealFrame(double seconds) {
    const double played = std::clamp(seconds, kMinStep, kMaxStep * kMaxSteps);
    FrameSplit s;
    // For 0.1 s the quotient is 1.5, giving two steps of 0.05 s. The small subtraction stops
    // rounding noise on an exact multiple from adding a step.
    s.count = std::clamp(static_cast<int>(std::ceil(played / kMaxStep - 1e-9)), 1, kMaxSteps);
    s.step = static_cast<float>(played / s.count);
    return s;
}

void StepInput::poll(pg::InputState& state) {
    if (!repeat_) {
        source_.poll(state);
        polled_ = state;
        return;
    }
    state = pg::InputState{};
    state.pointerHeld = polled_.pointerHeld;
    state.pointerPosition = polled_.pointerPosition;
}

}  // namespace app
