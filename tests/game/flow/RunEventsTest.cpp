/*
 * Checks the game manager's per-frame event list: each test brings the run to a known state,
 * triggers something and reads the list before the next frame empties it. Scoring calls append at
 * once, while the end of a run is found during a frame. The held size steers this, since 1.0 keeps
 * the run going and 0.01 ends it on the next frame.
 */
#include "tests/game/flow/FlowFixture.h"

using game::RunEvent;
using game::RunEventKind;

namespace {
std::vector<RunEventKind> kinds(const game::GameManager& gm) {
    std::vector<RunEventKind> k;
    for (const RunEvent& e : gm.events().thisFrame()) k.push_back(e.kind);
    return k;
}
}  // namespace

// Kind 2 pays the level plus 11 and kind 5 the level plus 16, so level 3 gives 14 and 19. Kind 99
// pays a flat 1 and adds a second event carrying the diamond count.
TEST_F(FlowFixture, ScoringTellsWhatScoredWithItsKindPointsAndPlace) {
    holdSize(1.0f);
    frames(1);
    gm->setLevel(3);
    const pg::Vec3 at(20.0f, -3.2f, 10.0f);
    gm->catchCharacter(at, 2);
    gm->scoreObject(at, 5);
    gm->scoreObject(at, 99);
    using K = RunEventKind;
    ASSERT_EQ(kinds(*gm), (std::vector<K>{K::CharacterCaught, K::ObjectScored, K::ObjectScored,
                                          K::DiamondCounted}));
    const auto& e = gm->events().thisFrame();
    EXPECT_EQ(e[0].scoreKind, 2);
    EXPECT_EQ(e[0].points, 3 + 11);
    EXPECT_EQ(e[0].position, at);
    EXPECT_EQ(e[1].scoreKind, 5);
    EXPECT_EQ(e[1].points, 3 + 16);
    EXPECT_EQ(e[2].points, 1);
    EXPECT_EQ(e[3].count, 1);
    EXPECT_EQ(run().swallowed, 1);
}

TEST_F(FlowFixture, EventsLastOneFrame) {
    holdSize(1.0f);
    frames(1);
    gm->scoreCharacter(pg::Vec3(0.0f), 1);
    EXPECT_EQ(gm->events().thisFrame().size(), 1u);
    frames(1);
    EXPECT_TRUE(gm->events().thisFrame().empty());
    gm->scoreCharacter(pg::Vec3(0.0f), 1);
    EXPECT_EQ(gm->events().thisFrame().size(), 1u);
}

TEST_F(FlowFixture, TheEndIsOneEventAndAfterItNothingScores) {
    holdSize(0.01f);
    frames(1);
    ASSERT_TRUE(run().gameOver);
    ASSERT_EQ(kinds(*gm), std::vector<RunEventKind>{RunEventKind::RunEnded});
    EXPECT_TRUE(gm->events().thisFrame()[0].gameOver);
    // This frame clears RunEnded, so an empty list afterwards shows that the late calls added
    // nothing.
    frames(1);
    gm->scoreCharacter(pg::Vec3(0.0f), 1);
    gm->scoreObject(pg::Vec3(0.0f), 99);
    EXPECT_TRUE(gm->events().thisFrame().empty());
}

TEST_F(FlowFixture, ALevelCompleteEndsTheRunWithItsOwnResult) {
    holdSize(0.05f);
    moveHoleTo(90.0f);
    frames(2);
    ASSERT_TRUE(run().levelComplete);
    ASSERT_EQ(kinds(*gm), std::vector<RunEventKind>{RunEventKind::RunEnded});
    // Both endings share one event kind, and this flag tells them apart.
    EXPECT_FALSE(gm->events().thisFrame()[0].gameOver);
}

TEST_F(FlowFixture, TheBonusTellsItsStartAndEnd) {
    holdSize(1.0f);
    frames(1, 0.05f);
    // The routine runs up to its first wait inside this call, so its start event is there before a
    // frame passes.
    gm->startCoroutine(gm->startBonus());
    EXPECT_TRUE(gm->events().any(RunEventKind::BonusStarted));
    int n = 0;
    while (!gm->events().any(RunEventKind::BonusEnded) && n < 400) {
        frames(1, 0.05f);
        run().holeSize = 1.0f;
        ++n;
    }
    // 181 frames of 0.05 s are about nine seconds.
    EXPECT_NEAR(n, 181, 2);
}
