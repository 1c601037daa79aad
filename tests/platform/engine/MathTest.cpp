#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Math.h"

namespace {

// What is left of a gap after `seconds` of frames of `dt` each.
float leftAfter(float fraction, float dt, float seconds) {
    float gap = 1.0f;
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i)
        gap -= gap * pg::catchUpFraction(fraction, pg::kReferenceFrameTime, dt);
    return gap;
}

TEST(CatchUpFraction, ClosesTheSameGapInTheSameTimeAtAnyFrameTime) {
    const float ref = pg::kReferenceFrameTime;
    for (float fraction : {0.02f, 0.05f, 8.0f / 60.0f, 0.5f}) {
        const float expected = std::pow(1.0f - fraction, 60.0f);  // a second of 1/60 s frames
        for (float dt : {1.0f / 144.0f, 1.0f / 120.0f, 1.0f / 90.0f, 1.0f / 45.0f, 1.0f / 30.0f,
                         1.0f / 20.0f, 1.0f / 15.0f, 0.1f, 0.2f, 0.5f}) {
            EXPECT_NEAR(leftAfter(fraction, dt, 1.0f), expected, 1e-4f + expected * 1e-3f)
                << "fraction " << fraction << " dt " << dt;
        }
        // At the reference frame time it is the tuned fraction itself, to the bit.
        EXPECT_EQ(pg::catchUpFraction(fraction, ref, ref), fraction);
    }
}

TEST(CatchUpFraction, EdgeValues) {
    const float ref = pg::kReferenceFrameTime;
    EXPECT_EQ(pg::catchUpFraction(0.1f, ref, 0.0f), 0.0f);
    EXPECT_EQ(pg::catchUpFraction(0.1f, ref, -0.01f), 0.0f);
    EXPECT_EQ(pg::catchUpFraction(0.0f, ref, ref), 0.0f);
    EXPECT_EQ(pg::catchUpFraction(1.0f, ref, 0.001f), 1.0f);
    EXPECT_EQ(pg::catchUpFraction(3.0f, ref, 0.001f), 1.0f);
    EXPECT_EQ(pg::catchUpFraction(0.1f, 0.0f, 0.01f), 1.0f);
    // A very long frame closes nearly all of the gap, never more.
    const float f = pg::catchUpFraction(0.2f, ref, 10.0f);
    EXPECT_GT(f, 0.999f);
    EXPECT_LE(f, 1.0f);
}

}  // namespace
