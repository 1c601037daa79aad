#pragma once
#include <cstdint>

namespace game {

// The ink gauge: a plain record owned by the game manager, restored at the start of a run
// and saved at a level's end. Swallows send it amounts; it keeps its values.
class InkGauge {
  public:
    static constexpr int kMaxAmount = 100;

    float amount = 0.0f;
    std::int32_t holeLevel = 1;

    // Swallows offer ink; the gauge keeps what it was restored with (a full gauge was never
    // given a use).
    void add(float offered) { (void)offered; }
    float normalized() const { return amount / static_cast<float>(kMaxAmount); }
};

}  // namespace game
