#include <cmath>
#include <string>

#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using game::HoleSize;

TEST_F(FlowFixture, StartRisesLinearlyToTheCounterSizeOverTheFirstTenthOfASecond) {
    // Frame 1 (SetUp) ran the first step at 0.64; six more frames reach 1.0.
    const float expected[] = {0.64f + 0.36f / 6, 0.64f + 0.72f / 6, 0.64f + 1.08f / 6,
                              0.64f + 1.44f / 6, 0.64f + 1.80f / 6, 1.0f};
    EXPECT_FLOAT_EQ(run().holeSize, 0.64f);
    for (float e : expected) {
        frames(1);
        EXPECT_NEAR(run().holeSize, e, 1e-5f);
    }
}

TEST_F(FlowFixture, SixSwallowsShowOneSegmentLater) {
    frames(6);  // the first segment has ended: holeSize 1.0, a new segment began
    float base = run().targetSize;
    run().sizeCounter += 6.0f;
    frames(1);
    EXPECT_NEAR(run().targetSize, base + 0.1f, 1e-5f);
    float atSegmentStart = run().holeSize;
    EXPECT_LT(atSegmentStart, base + 0.05f);  // still the old segment's target
    frames(12);
    EXPECT_GT(run().holeSize, base + 0.05f);
}

TEST_F(FlowFixture, TheHoleFollowsItsCounterAtOnePaceAtAnyFrameTime) {
    // Two seconds of shrinking from the start: the counter loses 0.5 ten times a second and
    // the size follows it. Whatever the frame time, the size ends where 1/60 s frames put it.
    auto sizeAfterTwoSeconds = [this](float dt) {
        TearDown();
        SetUp();  // its first frame is one of 1/60 s
        frames(static_cast<int>(std::lround(2.0 / dt)), dt);
        return run().holeSize;
    };
    const float reference = sizeAfterTwoSeconds(1.0f / 60.0f);
    for (float dt :
         {1.0f / 144.0f, 1.0f / 120.0f, 1.0f / 90.0f, 1.0f / 45.0f, 1.0f / 30.0f, 1.0f / 15.0f}) {
        // Within one shrink tick: a tick or a new target may fall in the next frame.
        EXPECT_NEAR(sizeAfterTwoSeconds(dt), reference, 0.5f / 60.0f + 1e-4f) << "dt " << dt;
    }
}

TEST_F(FlowFixture, ASegmentOfTheSizeFollowEndsInsideALongFrame) {
    // Each step shows the segment as it stood at the frame's start. The first segment (0.64
    // to 1.0) ends inside the first frame of 0.15 s; the second frame shows the next one,
    // towards the target sampled then, already that far past its start.
    holdSize(0.64f);
    game::GameManagerTestAccess::follow(*gm, 1.0f, 0.1f);  // its first step counts the last 1/60 s
    frames(1, 0.15f);
    EXPECT_NEAR(gm->run().holeSize, 0.64f + 0.36f * (1.0f / 60.0f) / 0.1f, 1e-4f);
    frames(1, 0.15f);
    const float past = 1.0f / 60.0f + 0.15f - 0.1f;
    const float next = gm->run().targetSize;
    EXPECT_LT(next, 1.0f);  // the counter shrank in the meantime
    EXPECT_NEAR(gm->run().holeSize, 1.0f + (next - 1.0f) * past / 0.1f, 1e-4f);
}

TEST_F(FlowFixture, PulsesCoverTheSamePartOfTheWayAtAnyFrameTime) {
    for (float dt : {1.0f / 144.0f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 15.0f, 0.07f}) {
        SCOPED_TRACE(dt);
        holdSize(1.0f);
        frames(1, dt);
        holdSize(1.0f);
        gm->startPulse(HoleSize::Pulse::Grow);
        frames(static_cast<int>(std::ceil(HoleSize::kGrowPulse / dt)) + 2, dt);
        EXPECT_NEAR(run().holeSize, 1.0f + 0.25f * HoleSize::kGrowPulse, 1e-5f);

        // A chain of three decrease pulses: each samples the size at its start and takes 3 %
        // of it, and the time one runs past its end counts towards the next.
        holdSize(1.0f);
        gm->startPulse(HoleSize::Pulse::Decrease);
        const float chain = 3.0f * HoleSize::kDecreasePulse;
        frames(static_cast<int>(std::lround(chain / dt)) - 1, dt);
        EXPECT_NEAR(run().holeSize, std::pow(0.97f, 3.0f), 0.01f);
    }
}

TEST_F(FlowFixture, PulseEndScales) {
    struct Case {
        const char* pulse;
        float size;
        bool bonus;
        float endScale;
        float length;
    };
    const float grow = HoleSize::kGrowPulse, diamond = HoleSize::kDiamondPulse,
                decrease = HoleSize::kDecreasePulse;
    const Case cases[] = {
        {"grow", 2.0f, false, 2.0f * 1.13f, grow}, {"grow", 2.01f, false, 2.01f * 1.07f, grow},
        {"grow", 1.8f, false, 1.8f * 1.15f, grow}, {"grow", 1.5f, false, 1.5f * 1.17f, grow},
        {"grow", 1.2f, false, 1.2f * 1.25f, grow}, {"diamond", 1.0f, false, 1.7f, diamond},
        {"decrease", 1.0f, false, 0.9f, decrease}, {"decrease", 0.5f, false, 0.2f, decrease},
        {"decrease", 0.5f, true, 0.3f, decrease},
    };
    for (const Case& c : cases) {
        holdSize(c.size);
        run().inBonusZone = c.bonus;
        frames(1, 1.5f);  // one long frame: the first step is the pulse's whole length
        holdSize(c.size);
        std::string p = c.pulse;
        gm->startPulse(p == "grow"      ? HoleSize::Pulse::Grow
                       : p == "diamond" ? HoleSize::Pulse::Diamond
                                        : HoleSize::Pulse::Decrease);
        // The pulses move by their length in seconds of the way to their end scale.
        const float expected = c.size + (c.endScale - c.size) * c.length;
        EXPECT_NEAR(run().holeSize, expected, 1e-5f) << c.pulse << " at " << c.size;
        EXPECT_NEAR(gm->links().holeMask->transform().localScale().x, expected, 1e-5f);
    }
}

TEST_F(FlowFixture, AnEmptyCounterRampsTheHoleToNothing) {
    run().sizeCounter = 0.0f;
    frames(20);
    EXPECT_FLOAT_EQ(run().targetSize, run().sizeCounter / 60.0f);
    EXPECT_TRUE(run().gameOver);
}
