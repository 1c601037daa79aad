// The camera's framing of the hole: the width it allows, the pull-back's smooth and
// frame-rate independent motion, and the pose it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/hole/HoleFraming.h"

namespace {

using game::FramingSettings;
using game::FramingState;

constexpr float kPortrait = 540.0f / 960.0f;

TEST(HoleFraming, DiameterForWidthInvertsTheWidthAtEveryAspect) {
    const FramingSettings s;
    for (float aspect : {kPortrait, 0.75f, 16.0f / 9.0f})
        for (float fraction : {0.2f, 0.45f, 0.6f}) {
            const float d = game::diameterForWidth(s, fraction, aspect);
            EXPECT_NEAR(game::holeWidthFraction(s, d, aspect), fraction, 1e-4f)
                << "aspect " << aspect << " fraction " << fraction;
        }
    // The near rim comes closer as the hole grows: the width grows faster than the diameter,
    // which is what lets a pull-back of diameter / limit keep any hole within the limit.
    EXPECT_GT(game::holeWidthFraction(s, 4.0f, kPortrait),
              2.0f * game::holeWidthFraction(s, 2.0f, kPortrait));
}

TEST(HoleFraming, ASmallHoleKeepsTheStreetCamera) {
    const FramingSettings s;
    FramingState st;
    for (int i = 0; i < 120; ++i) game::stepFraming(st, s, 1.0f, 0.0f, kPortrait, 1.0f / 60.0f);
    EXPECT_EQ(st.pullBack, 1.0f);
    const game::CameraPose pose = game::framingPose(s, st, pg::Vec3(18.0f, 0.0f, 40.0f), 19.12f);
    EXPECT_EQ(pose.position, pg::Vec3(19.12f, 6.2f, 40.0f - 5.5f));
}

// A hole that grows, pulses, nears the bonus zone from 5 s, swells in it from 6 s and
// shrinks, as a function of time.
float sizeAt(float t) {
    float size = 0.64f + 0.35f * t;                         // steady growth
    if (t > 3.0f && t < 3.5f) size += 1.2f;                 // a grow pulse, on and off at once
    if (t > 6.0f) size += 2.5f * std::min(1.0f, t - 6.0f);  // the bonus zone's swell
    if (t > 9.0f) size -= 3.0f * std::min(1.0f, t - 9.0f);  // and its shrink
    return size;
}

struct Track {
    std::vector<float> pullBack;  // sampled every 0.25 s
    float maxWidth = 0.0f;
    float maxStepPerSecond = 0.0f;
};

Track play(const std::vector<float>& frameTimes) {
    const FramingSettings s;
    FramingState st;
    Track out;
    float t = 0.0f, nextSample = 0.0f;
    std::size_t i = 0;
    while (t < 12.0f) {
        const float dt = frameTimes[i++ % frameTimes.size()];
        const float before = st.pullBack;
        t += dt;
        game::stepFraming(st, s, sizeAt(t), std::clamp(t - 5.0f, 0.0f, 1.0f), kPortrait, dt);
        out.maxStepPerSecond = std::max(out.maxStepPerSecond, std::fabs(st.pullBack - before) / dt);
        out.maxWidth =
            std::max(out.maxWidth, game::holeWidthFraction(s, sizeAt(t) / st.pullBack, kPortrait));
        // Sampled between the frames on either side of each sample time.
        while (t >= nextSample) {
            const float f = (nextSample - (t - dt)) / dt;
            out.pullBack.push_back(before + (st.pullBack - before) * f);
            nextSample += 0.25f;
        }
    }
    return out;
}

TEST(HoleFraming, SameFramingAtEveryFrameRateAndNeverTooWide) {
    const Track reference = play({1.0f / 60.0f});
    const std::vector<std::vector<float>> rates = {
        {1.0f / 30.0f}, {1.0f / 144.0f}, {1.0f / 90.0f, 1.0f / 40.0f, 1.0f / 144.0f}};
    for (const auto& frameTimes : rates) {
        const Track other = play(frameTimes);
        ASSERT_GE(other.pullBack.size(), reference.pullBack.size() - 1);
        for (std::size_t k = 0; k + 1 < reference.pullBack.size(); ++k)
            EXPECT_NEAR(other.pullBack[k], reference.pullBack[k], 0.02f * reference.pullBack[k])
                << "frame time " << frameTimes[0] << ", at " << 0.25f * k << " s";
        EXPECT_LE(other.maxWidth, FramingSettings{}.maxWidth + 1e-4f);
    }
    EXPECT_GT(reference.pullBack[8 * 4], 1.5f) << "the bonus zone's hole pulls the camera back";
}

TEST(HoleFraming, APulseMovesTheCameraWithoutASnap) {
    const FramingSettings s;
    FramingState st;
    const float dt = 1.0f / 60.0f;
    // Held at a size that needs some pull-back, then a pulse raises it by 15 % at once.
    const float settled = 1.2f * game::diameterForWidth(s, s.comfortWidth, kPortrait);
    for (int i = 0; i < 300; ++i) game::stepFraming(st, s, settled, 0.0f, kPortrait, dt);
    const float before = st.pullBack;
    game::stepFraming(st, s, 1.15f * settled, 0.0f, kPortrait, dt);
    const float firstStep = st.pullBack - before;
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 0.05f * (0.15f * before)) << "the spring starts from rest";
    // It settles on the new goal without overshooting it.
    float top = 0.0f;
    for (int i = 0; i < 300; ++i) {
        game::stepFraming(st, s, 1.15f * settled, 0.0f, kPortrait, dt);
        top = std::max(top, st.pullBack);
    }
    EXPECT_NEAR(st.pullBack, 1.15f * before, 1e-3f * before);
    EXPECT_LE(top, 1.15f * before * 1.0001f);
}

}  // namespace
