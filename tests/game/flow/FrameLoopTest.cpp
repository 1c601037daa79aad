/*
 * Plays the flow scene frame by frame and checks how a run shrinks, progresses, enters the bonus
 * zone, ends once and restarts. The tests write the run state directly, pin the hole with holdSize
 * or move the slider, step some frames, and then read the run state, the stored preferences, the
 * analytics events and the UI links. Anything the run reads from the store must be there before
 * SetUp builds the scene, so a test that needs other stored values, or a fresh run per table row,
 * calls TearDown and then SetUp itself.
 */
#include <cmath>
#include <string>

#include "game/flow/LevelComplete.h"
#include "platform/analytics/Analytics.h"
#include "platform/physics/Collider.h"
#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using pg::PlayerPrefs;

// Before the finish a run is lost below 0.02: exactly 0.02 plays on and 0.0199 ends it. Past the
// finish the same shrinking counts as a win: 0.05 and even 0.015 complete the level without a game
// over, while 0.12 plays on.
TEST_F(FlowFixture, EndThresholdsAreStrict) {
    struct Case {
        float size;
        bool pastFinish;
        bool over, complete;
    };
    const Case cases[] = {
        {0.02f, false, false, false}, {0.0199f, false, true, false}, {0.05f, false, false, false},
        {0.05f, true, false, true},   {0.015f, true, false, true},   {0.12f, true, false, false},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once, so the old scene and store go first and each
        // row starts on a new run.
        TearDown();
        SetUp();
        holdSize(1.0f);
        if (c.pastFinish) moveHoleTo(90.0f);
        frames(1);  // the frame that notices the bonus zone
        // The small size is set only after the zone was noticed at size 1.0. Set earlier, 0.015
        // would meet the frame step while the run still counts as being in the street.
        run().holeSize = c.size;
        frames(1);
        EXPECT_EQ(run().gameOver, c.over) << c.size << " past finish " << c.pastFinish;
        EXPECT_EQ(run().levelComplete, c.complete) << c.size;
    }
}

// The step depends on the size band, and a bound belongs to the band below it: 2.41 gives 3.0 but
// 2.4 gives 2.0, and 1.01 gives 1.3 but 1.0 gives 0.7. In the bonus zone the size no longer
// matters, so 0.3 and 3.0 both give 4.8.
TEST_F(FlowFixture, ShrinkStepTable) {
    struct Case {
        float size;
        bool bonus;
        float step;
    };
    const Case cases[] = {
        {2.41f, false, 3.0f},
        {2.4f, false, 2.0f},
        {2.01f, false, 2.0f},
        {2.0f, false, 1.3f},
        {1.01f, false, 1.3f},
        {1.0f, false, 0.7f},
        {0.9001f, false, 0.7f},
        // The float nearest 0.9 is below the double 0.9.
        {0.9f, false, 0.5f},
        {0.3f, false, 0.5f},
        {0.3f, true, 4.8f},
        {3.0f, true, 4.8f},
    };
    for (const Case& c : cases) {
        run().holeSize = c.size;
        run().inBonusZone = c.bonus;
        EXPECT_FLOAT_EQ(gm->shrinkStep(), c.step) << c.size << " bonus " << c.bonus;
    }
}

// A tick is due every 0.1 s, which is six frames of 1/60 s. Holding the size at 0.5 keeps the step
// at 0.5, so the counter stands still for five frames, drops on the sixth and drops again six
// frames later.
TEST_F(FlowFixture, ShrinkTicksEverySixFramesAtSixtyFramesASecond) {
    holdSize(0.5f);
    run().shrinkClock = 0.0f;
    float before = run().sizeCounter;
    frames(5);
    EXPECT_FLOAT_EQ(run().sizeCounter, before);
    frames(1);
    EXPECT_FLOAT_EQ(run().sizeCounter, before - 0.5f);
    frames(6);
    EXPECT_FLOAT_EQ(run().sizeCounter, before - 1.0f);
}

TEST_F(FlowFixture, TheCounterShrinksTenTicksASecondAtAnyFrameTime) {
    // A frame time that is not a divisor of the tick used to lose the time past each tick.
    for (float dt : {1.0f / 144.0f, 1.0f / 120.0f, 1.0f / 90.0f, 1.0f / 60.0f, 1.0f / 45.0f,
                     1.0f / 30.0f, 1.0f / 15.0f, 0.25f}) {
        // The scene is not rebuilt between frame times, so the clock is zeroed and the starting
        // counter read again for each one.
        holdSize(0.5f);
        run().shrinkClock = 0.0f;
        const float before = run().sizeCounter;
        // Three seconds hold 30 ticks of 0.5, a loss of 15. At 0.25 s that is 12 frames worth 2.5
        // ticks each, so a frame must run several ticks and carry the remainder over. Rounding the
        // frame count absorbs the float error in dt.
        frames(static_cast<int>(std::lround(3.0 / dt)), dt);
        // The tolerance is one tick, because the last one may land on either side of the final
        // frame.
        EXPECT_NEAR(before - run().sizeCounter, 0.5f * 30.0f, 0.5f) << "dt " << dt;
    }
}

TEST_F(FlowFixture, ProgressOnlyMovesForwardAndTheCameraTrails) {
    holdSize(1.0f);
    moveHoleTo(30.0f);
    frames(1);
    float progressed = gm->links().levelProgress->value;
    EXPECT_GT(progressed, 0.3f);
    // Moving the hole back must leave the progress bar at its furthest value, while the camera
    // follows the hole back and stays 5.5 behind it.
    moveHoleTo(0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(gm->links().levelProgress->value, progressed);
    pg::GameObject* cam = harness->scene().findWithTag("MainCamera");
    EXPECT_FLOAT_EQ(cam->transform().position().z, 0.0f - 5.5f);
    EXPECT_FLOAT_EQ(cam->transform().position().x, 19.12f);
}

TEST_F(FlowFixture, BonusZoneBeginsPastTheFinishNotOnIt) {
    holdSize(1.0f);
    // The finish is read from the scene, so the test holds wherever the level puts it. Standing
    // exactly on it for two frames changes nothing; 0.01 further starts the zone in the next
    // frame.
    float finishZ = harness->scene().findWithTag("End")->transform().position().z;
    moveHoleTo(finishZ);
    frames(2);
    EXPECT_FALSE(run().inBonusZone);
    EXPECT_FALSE(gm->links().bonusText->activeSelf());
    moveHoleTo(finishZ + 0.01f);
    frames(1);
    EXPECT_TRUE(run().inBonusZone);
    EXPECT_TRUE(gm->links().bonusText->activeSelf());
}

// Seeds the store from its fields before the scene loads. The framework's own SetUp has already
// used the defaults by the time a test body runs, so changed fields take effect only after another
// TearDown and SetUp.
class ScoredRun : public FlowFixture {
  protected:
    int score = 0, best = 0, level = 1;
    void seed() override {
        PlayerPrefs::setInt("CurrentLevelIndex", level);
        PlayerPrefs::setInt("Score", score);
        PlayerPrefs::setInt("BestScore", best);
    }
};

TEST_F(ScoredRun, GameOverKeepsTheBestAndDropsTheRun) {
    struct Case {
        int score, best, storedBest;
    };
    // A score of 120 replaces the best of 100, while 80 leaves it alone.
    for (Case c : {Case{120, 100, 120}, Case{80, 100, 100}}) {
        score = c.score;
        best = c.best;
        TearDown();
        SetUp();
        holdSize(0.01f);
        frames(1);
        ASSERT_TRUE(run().gameOver);
        EXPECT_EQ(PlayerPrefs::getInt("BestScore", 0), c.storedBest);
        // The fallback of -1 tells a stored zero from a key that was never written.
        EXPECT_EQ(PlayerPrefs::getInt("Score", -1), 0);
        EXPECT_EQ(PlayerPrefs::getInt("NbBonus", -1), 0);
        EXPECT_EQ(PlayerPrefs::getInt("SaveencreLvlHole", -1), 2);
        EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("SaveencreAmount", -1.0f), 0.0f);
        EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 0), 1);
        EXPECT_EQ(gm->links().gameOverScoreText->text, std::to_string(c.score));
        EXPECT_EQ(gm->links().gameOverBestScoreText->text, std::to_string(c.storedBest));
        EXPECT_TRUE(gm->links().gameOverPanel->activeSelf());
        EXPECT_FLOAT_EQ(pg::Time::timeScale(), 0.0f);
        auto ev = pg::Analytics::recentEvents().back();
        EXPECT_EQ(ev.status, pg::ProgressionStatus::Fail);
        // The event and the panel still show the score of the lost run, although the stored score
        // is already back to 0.
        EXPECT_EQ(ev.score, c.score);
    }
}

TEST_F(ScoredRun, LevelCompleteCarriesTheRunIntoTheNextLevel) {
    level = 4;
    score = 50;
    TearDown();
    SetUp();
    // These two are not seeded, so they are set on the live run after the scene is up.
    run().runDiamonds = 3;
    run().bonusCount = 9;
    holdSize(0.05f);
    moveHoleTo(90.0f);
    // The first frame notices the bonus zone and the second ends the level, since 0.05 is small
    // enough to complete it there.
    frames(2);
    ASSERT_TRUE(run().levelComplete);
    EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 0), 5);
    // Only the stored index moves on to 5. The finished run keeps level 4, which is also the level
    // the analytics event must name.
    EXPECT_EQ(run().level, 4);
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 50);
    EXPECT_EQ(PlayerPrefs::getInt("NbBonus", 0), 9);
    EXPECT_EQ(PlayerPrefs::getInt("SaveencreLvlHole", 0), 2);
    EXPECT_EQ(PlayerPrefs::getInt("BestScore", -1), 50);  // a beaten best is kept at once
    EXPECT_EQ(gm->links().runDiamondsText->text, "+3");
    EXPECT_TRUE(gm->links().completeLevelPanel->activeSelf());
    EXPECT_TRUE(gm->links().firework->activeSelf());
    EXPECT_FLOAT_EQ(pg::Time::timeScale(), 1.0f);
    auto ev = pg::Analytics::recentEvents().back();
    EXPECT_EQ(ev.status, pg::ProgressionStatus::Complete);
    EXPECT_EQ(ev.progression2, "4");
    EXPECT_EQ(ev.score, 50);
}

TEST_F(FlowFixture, ATapAfterTheEndRestartsButNotInTheEndingFrame) {
    holdSize(0.01f);
    harness->input.tap(pg::Vec2(270, 500));
    frames(1);  // the game over starts in this frame; its tap came first
    ASSERT_TRUE(run().gameOver);
    frames(30);           // nothing moves while the time scale is 0
    run().score = 12345;  // the next run reads its score from the store
    harness->input.tap(pg::Vec2(270, 500));
    frames(1);
    // The tap only queues the load; the next frame carries it out, which leaves time to register
    // the scene below.
    EXPECT_TRUE(pg::SceneManager::hasPendingLoad());
    // The test scene is not registered under "GameScene": register it to see the reload.
    pg::SceneManager::registerScene("GameScene", [](pg::Scene& s) {
        game::SceneContext ctx = game::contextForStoredLevel(s);
        game::buildCameraAndLight(ctx);
        game::buildFlowContent(ctx);
    });
    frames(1);
    ASSERT_NE(activeManager(), nullptr);
    // The reload made a new manager; the fixture's one went with the old scene.
    EXPECT_EQ(runOf(activeManager()).score, 0);
    EXPECT_FALSE(runOf(activeManager()).gameOver);
    EXPECT_FLOAT_EQ(pg::Time::timeScale(), 1.0f);
}

// The trigger callback is called by hand, so no physics step is needed. An untagged collider is
// ignored, and five calls with the tagged mask, as for a hole resting in the trigger, report a
// single event.
TEST_F(FlowFixture, FinishTriggerFiresOnceForThePlayerMask) {
    pg::GameObject* trigger = harness->scene().createObject("Finish trigger");
    auto* lc = trigger->addComponent<game::LevelComplete>();
    pg::GameObject* other = harness->scene().createObject("Ball");
    auto* otherCol = other->addComponent<pg::BoxCollider>();
    pg::GameObject* mask = harness->scene().createObject("Mask");
    mask->setTag("PlayerMask");
    auto* maskCol = mask->addComponent<pg::BoxCollider>();
    frames(1);
    lc->onTriggerStay(*otherCol);
    EXPECT_FALSE(run().levelComplete);
    int before = static_cast<int>(pg::Analytics::recentEvents().size());
    for (int i = 0; i < 5; ++i) lc->onTriggerStay(*maskCol);
    EXPECT_TRUE(run().levelComplete);
    EXPECT_EQ(static_cast<int>(pg::Analytics::recentEvents().size()), before + 1);
}

TEST_F(FlowFixture, ShrinkingOutInTheBonusZoneHidesTheBanner) {
    // The frame that notices the bonus zone shows the banner; the next one ends the level
    // by shrinking, and the banner must not stay under the level-complete panel.
    holdSize(0.05f);
    moveHoleTo(90.0f);
    frames(1);
    EXPECT_TRUE(gm->links().bonusText->activeSelf());
    frames(1);
    ASSERT_TRUE(run().levelComplete);
    EXPECT_FALSE(gm->links().bonusText->activeSelf());
    // The hole is still past the finish, so further frames must not bring the banner back.
    frames(5);
    EXPECT_FALSE(gm->links().bonusText->activeSelf());
}

// Each row ends the run one way, then tries a second end through the finish trigger or one of the
// popup coroutines.
TEST_F(FlowFixture, ARunEndsOnce) {
    // Whichever end comes first, a second one (the finish trigger after the frame step,
    // or the frame step again) writes nothing and reports nothing.
    struct Case {
        const char* first;
        const char* second;
    };
    for (const Case c :
         {Case{"complete", "trigger"}, Case{"complete", "complete"}, Case{"complete", "over"},
          Case{"over", "trigger"}, Case{"over", "complete"}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        TearDown();
        SetUp();
        pg::GameObject* trigger = harness->scene().createObject("Finish trigger");
        auto* lc = trigger->addComponent<game::LevelComplete>();
        pg::GameObject* mask = harness->scene().createObject("Mask");
        mask->setTag("PlayerMask");
        auto* maskCol = mask->addComponent<pg::BoxCollider>();
        if (std::string(c.first) == "complete") {
            holdSize(0.05f);
            moveHoleTo(90.0f);
            frames(2);
            ASSERT_TRUE(run().levelComplete);
        } else {
            holdSize(0.01f);
            frames(1);
            ASSERT_TRUE(run().gameOver);
        }
        // Marks that a second set of end writes would overwrite.
        PlayerPrefs::setInt("CurrentLevelIndex", 77);
        PlayerPrefs::setInt("Score", 77);
        const auto analytics = pg::Analytics::recentEvents().size();
        auto runEnded = [&] {
            int n = 0;
            for (const game::RunEvent& e : gm->events().thisFrame())
                n += e.kind == game::RunEventKind::RunEnded;
            return n;
        };
        // The first end's own event may still be in this frame's list, so the check compares
        // counts instead of expecting zero. It comes before more frames are stepped because the
        // list covers one frame.
        const int endedBefore = runEnded();
        const std::string second = c.second;
        if (second == "trigger") lc->onTriggerStay(*maskCol);
        if (second == "complete") gm->startCoroutine(gm->goLevelCompletePopup());
        if (second == "over") gm->startCoroutine(gm->goGameOverPopup());
        EXPECT_EQ(runEnded(), endedBefore);
        // The hole still has its ending size, so these frames also give the frame step a chance to
        // end the run again.
        frames(3);
        EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 0), 77);
        EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 77);
        EXPECT_EQ(pg::Analytics::recentEvents().size(), analytics);
        // The flags must still name the first end: a completed run never turns into a game over,
        // nor the reverse.
        EXPECT_EQ(run().gameOver, std::string(c.first) == "over");
        EXPECT_EQ(run().levelComplete, std::string(c.first) == "complete");
    }
}
