#pragma once
// The two shop upgrades as numbers: where each level starts, what one purchase adds, the
// highest level the shop sells, and what the size level does to the hole. The store keeps
// the levels; a stored level outside what the shop can reach plays as the nearest one the
// shop could have sold, so a hand-edited store never plays a game no purchase could make.
#include <algorithm>

namespace game::upgrades {

// Forward speed: one level a purchase, 10 to 40 (speed value 1.9 to 2.5).
inline constexpr int kSpeedStart = 10;
inline constexpr int kSpeedStep = 1;
inline constexpr int kSpeedMax = 40;

// Hole size: seven levels a purchase, 10 to 45 (five purchases, 1.6 % of start size each).
inline constexpr int kSizeStart = 10;
inline constexpr int kSizeStep = 7;
inline constexpr int kSizeMax = 45;

inline int clampSpeedLevel(int level) {
    return std::clamp(level, kSpeedStart, kSpeedMax);
}
inline int clampSizeLevel(int level) {
    return std::clamp(level, kSizeStart, kSizeMax);
}

// The hole a run starts with, as a factor of the size at level 10 (the hole 0.64 wide and
// a size counter worth 1.0), 1.08 at the top level. Both the size shown at the start and
// the counter the shrink eats into scale with it, so a bigger start both catches wider and
// lasts longer before the first swallows. Level 1 with no input sits close to the edge:
// at 1.08, with either speed level, it is still lost at every frame time from 1/30 to
// 1/144 s and with uneven frames (at 1/15 s it survives with the first speed level);
// from 1.10 it survives at 1/30 s and from 1.14 at 1/60 s.
inline float startSizeFactor(int sizeLevel) {
    return 1.0f + 0.08f * static_cast<float>(clampSizeLevel(sizeLevel) - kSizeStart) /
                      static_cast<float>(kSizeMax - kSizeStart);
}

}  // namespace game::upgrades
