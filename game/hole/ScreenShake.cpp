#include "game/hole/ScreenShake.h"

#include <algorithm>
#include <cmath>

namespace game {

void ScreenShake::kick(float a) {
    if (a <= 0.0f || a < amplitude()) return;
    amplitude_ = a;
    age_ = 0.0f;
}

float ScreenShake::amplitude() const {
    if (amplitude_ <= 0.0f || age_ >= kDuration) return 0.0f;
    const float left = 1.0f - age_ / kDuration;
    return amplitude_ * left * left;
}

pg::Vec3 ScreenShake::offset() const {
    const float a = amplitude();
    if (a <= 0.0f) return pg::Vec3(0.0f);
    constexpr float kTau = 6.2831853f;
    // Starts from the rest position across and from a full swing up: a jolt, not a drift.
    return pg::Vec3(a * std::sin(kTau * kAcrossHz * age_), a * std::cos(kTau * kUpHz * age_), 0.0f);
}

}  // namespace game
