/*
 * Checks the three parts that decide how real or simulated time becomes game frames: the generator
 * of jittered frame times, the splitting of a long real frame into steps, and the input wrapper
 * that feeds those steps. The wrapper is tested against a counting source, so a test can tell a
 * fresh poll from a repeated one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/FrameTime.h"

namespace {

using app::FrameSplit;
using app::FrameTimes;

TEST(FrameTimes, JitterStaysInItsBandAveragesToTheFrameTimeAndRepeats) {
    struct Case {
        double dt, jitter;
    };
    for (const Case c : {Case{1.0 / 60.0, 0.5}, Case{1.0 / 144.0, 0.9}, Case{1.0 / 30.0, 0.1}}) {
        // The first two share the default seed and must agree frame by frame; the third has seed 7
        // and must differ at least once.
        FrameTimes a(c.dt, c.jitter), b(c.dt, c.jitter), other(c.dt, c.jitter, 7);
        double sum = 0.0, lo = 1.0, hi = 0.0;
        bool differs = false;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            const float t = a.next();
            EXPECT_EQ(t, b.next());  // the same seed plays the same frames
            differs = differs || t != other.next();
            sum += t;
            lo = std::min(lo, static_cast<double>(t));
            hi = std::max(hi, static_cast<double>(t));
        }
        EXPECT_TRUE(differs);
        // The factor of 1e-6 allows for rounding to float. For 1/60 s and jitter 0.5 the band runs
        // from 8.33 to 25 ms.
        EXPECT_GE(lo, c.dt * (1.0 - c.jitter) * (1.0 - 1e-6));
        EXPECT_LE(hi, c.dt * (1.0 + c.jitter) * (1.0 + 1e-6));
        // The band is used, not a corner of it.
        EXPECT_LT(lo, c.dt * (1.0 - 0.9 * c.jitter));
        // In the same example some frame must exceed 24.17 ms, and one must fall below 9.17 ms.
        EXPECT_GT(hi, c.dt * (1.0 + 0.9 * c.jitter));
        EXPECT_NEAR(sum / n, c.dt, c.dt * c.jitter * 0.02);
    }
    FrameTimes fixed(1.0 / 60.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fixed.next(), static_cast<float>(1.0 / 60.0));
}

TEST(SplitRealFrame, StepsOfAtMostAFifteenthUpToFourOfThem) {
    struct Case {
        double seconds;
        int count;
        float step;
    };
    const Case cases[] = {
        {1.0 / 60.0, 1, 1.0f / 60.0f},
        {1.0 / 15.0, 1, 1.0f / 15.0f},
        {0.1, 2, 0.05f},         // 10 fps: real time, in two steps
        {0.2, 3, 0.2f / 3.0f},   // 5 fps
        {0.25, 4, 0.0625f},      // 4 fps
        {2.0, 4, 1.0f / 15.0f},  // a stall plays 4/15 s, not 2 s
        {0.0, 1, 0.001f},        // never a step of no time
    };
    for (const Case& c : cases) {
        const FrameSplit s = app::splitRealFrame(c.seconds);
        EXPECT_EQ(s.count, c.count) << c.seconds;
        EXPECT_NEAR(s.step, c.step, 1e-6f) << c.seconds;
        EXPECT_LE(s.step, static_cast<float>(app::kMaxStep) * (1.0f + 1e-6f));
    }
}

// Only the first poll reports a press, and the pointer's x grows by one with each poll, so a
// position tells which poll it came from.
struct CountingSource : pg::InputSource {
    void poll(pg::InputState& s) override {
        s = pg::InputState{};
        s.pointerHeld = true;
        s.pointerDown = polls == 0;
        s.pointerPosition = pg::Vec2(10.0f + static_cast<float>(polls), 20.0f);
        s.keyDown[static_cast<int>(pg::Key::F3)] = true;
        s.focusLost = true;
        ++polls;
    }
    int polls = 0;
};

TEST(StepInput, LaterStepsOfAFrameKeepThePointerAndLoseTheEvents) {
    CountingSource source;
    app::StepInput input(source);
    pg::InputState s;
    input.poll(s);
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.keyDown[static_cast<int>(pg::Key::F3)]);

    // A repeated poll must not reach the source: the count stays at 1 and x at 10.
    input.setRepeat(true);
    input.poll(s);
    EXPECT_EQ(source.polls, 1);
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_EQ(s.pointerPosition, pg::Vec2(10.0f, 20.0f));
    EXPECT_FALSE(s.pointerDown);
    EXPECT_FALSE(s.keyDown[static_cast<int>(pg::Key::F3)]);
    EXPECT_FALSE(s.focusLost);
    // What the frame polled stays readable for the keys and window events it carried.
    EXPECT_TRUE(input.polled().keyDown[static_cast<int>(pg::Key::F3)]);
    EXPECT_TRUE(input.polled().focusLost);

    input.setRepeat(false);
    // With repeat off the source is asked again, and x moves on to 11.
    input.poll(s);
    EXPECT_EQ(source.polls, 2);
    EXPECT_EQ(s.pointerPosition, pg::Vec2(11.0f, 20.0f));
}

}  // namespace
