#include "tests/game/flow/FlowFixture.h"

using game::GameManager;

TEST_F(FlowFixture, StartRisesLinearlyToTheCounterSizeOverTheFirstTenthOfASecond) {
    // Frame 1 (SetUp) ran the first step at 0.64; six more frames reach 1.0.
    const float expected[] = {0.64f + 0.36f / 6, 0.64f + 0.72f / 6, 0.64f + 1.08f / 6,
                              0.64f + 1.44f / 6, 0.64f + 1.80f / 6, 1.0f};
    EXPECT_FLOAT_EQ(gm->holeSize, 0.64f);
    for (float e : expected) {
        frames(1);
        EXPECT_NEAR(gm->holeSize, e, 1e-5f);
    }
}

TEST_F(FlowFixture, SixSwallowsShowOneSegmentLater) {
    frames(6);  // the first segment has ended: holeSize 1.0, a new segment began
    float base = gm->realSize;
    gm->nbsize += 6.0f;
    frames(1);
    EXPECT_NEAR(gm->realSize, base + 0.1f, 1e-5f);
    float atSegmentStart = gm->holeSize;
    EXPECT_LT(atSegmentStart, base + 0.05f);  // still the old segment's target
    frames(12);
    EXPECT_GT(gm->holeSize, base + 0.05f);
}

TEST_F(FlowFixture, GrowPulseTakesSevenStepsAtSixtyFramesASecond) {
    holdSize(1.0f);
    gm->HoleMask->transform().setLocalScale(pg::Vec3(1.0f));
    gm->startCoroutine(gm->ScaleHole());  // first step now, with the last frame's 1/60 s
    int steps = 1;
    float last = gm->holeSize;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        if (gm->holeSize != last) ++steps;
        last = gm->holeSize;
    }
    EXPECT_EQ(steps, 7);
    EXPECT_NEAR(gm->holeSize, 1.0f + 0.25f * 7.0f / 60.0f, 1e-5f);
}

TEST_F(FlowFixture, PulseEndScales) {
    struct Case {
        const char* pulse;
        float size;
        bool bonus;
        float expected;
    };
    const Case cases[] = {
        {"grow", 2.0f, false, 2.0f * 1.13f},  {"grow", 2.01f, false, 2.01f * 1.07f},
        {"grow", 1.8f, false, 1.8f * 1.15f},  {"grow", 1.5f, false, 1.5f * 1.17f},
        {"grow", 1.2f, false, 1.2f * 1.25f},  {"diamond", 1.0f, false, 1.7f},
        {"decrease", 1.0f, false, 0.9f},      {"decrease", 0.5f, false, 0.2f},
        {"decrease", 0.5f, true, 0.3f},
    };
    for (const Case& c : cases) {
        holdSize(c.size);
        gm->isBonusEnd = c.bonus;
        frames(1, 1.5f);  // one long frame: the first step covers the whole way
        holdSize(c.size);
        std::string p = c.pulse;
        gm->startCoroutine(p == "grow" ? gm->ScaleHole()
                           : p == "diamond" ? gm->ScaleHoleDiams()
                                            : gm->DecreaseHole());
        EXPECT_NEAR(gm->holeSize, c.expected, 1e-5f) << c.pulse << " at " << c.size;
        EXPECT_NEAR(gm->HoleMask->transform().localScale().x, c.expected, 1e-5f);
    }
}

TEST_F(FlowFixture, AnEmptyCounterRampsTheHoleToNothing) {
    gm->nbsize = 0.0f;
    frames(20);
    EXPECT_FLOAT_EQ(gm->realSize, gm->nbsize / 60.0f);
    EXPECT_TRUE(GameManager::gameOver);
}
