// What the player is given back: the shop's upgrades as a run reads them from the store,
// the full star gauge's bonus phase, and the best and carried scores on the HUD.
#include <string>
#include <utility>
#include <vector>

#include "game/flow/Upgrades.h"
#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using pg::PlayerPrefs;

namespace {

// A flow scene on a store that holds the given int keys.
class StoredRun : public FlowFixture {
  protected:
    std::vector<std::pair<std::string, int>> stored;
    void seed() override {
        for (const auto& [key, value] : stored) PlayerPrefs::setInt(key, value);
    }
    void restartWith(std::vector<std::pair<std::string, int>> values) {
        TearDown();
        stored = std::move(values);
        SetUp();
    }
};

TEST_F(StoredRun, StoredUpgradeLevelsPlayAsTheNearestOneTheShopSells) {
    struct Case {
        int storedSpeed, storedSize;
        float speedLevel;
        int sizeLevel;
    };
    const Case cases[] = {
        {10, 10, 10.0f, 10}, {25, 31, 25.0f, 31},         {40, 45, 40.0f, 45},
        {41, 52, 40.0f, 45}, {100000, 100000, 40.0f, 45}, {2147483647, 2147483647, 40.0f, 45},
        {0, 3, 10.0f, 10},   {-100000, -7, 10.0f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedSpeed) + " / " + std::to_string(c.storedSize));
        restartWith({{"SpeedLvl", c.storedSpeed}, {"MaxHoleLvl", c.storedSize}});
        EXPECT_FLOAT_EQ(run().speedLevel, c.speedLevel);
        EXPECT_EQ(run().maxHoleLevel, c.sizeLevel);
        EXPECT_LE(gm->speedValue(), 1.7f + 40 * 0.02f + 1e-5f);
    }
}

TEST_F(StoredRun, SizeLevelSetsTheHoleTheRunStartsWith) {
    // Level 10 is the hole of a first run: 0.64 shown, a counter worth 1.0.
    struct Case {
        int storedSize;
        float shown, counter;
    };
    const Case cases[] = {
        {10, 0.64f, 60.0f},
        {17, 0.64f * 1.016f, 60.0f * 1.016f},
        {31, 0.64f * 1.048f, 60.0f * 1.048f},
        {45, 0.64f * 1.08f, 60.0f * 1.08f},
        {1000, 0.64f * 1.08f, 60.0f * 1.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSize);
        restartWith({{"MaxHoleLvl", c.storedSize}});
        EXPECT_NEAR(run().holeSize, c.shown, 1e-5f);
        EXPECT_NEAR(run().sizeCounter, c.counter, 1e-4f);
        // Once play starts the hole follows the bigger counter.
        gm->startPlay();
        frames(12);
        EXPECT_NEAR(run().holeSize, run().sizeCounter / 60.0f, 0.03f);
        EXPECT_GT(run().holeSize, c.shown);
    }
}

TEST_F(FlowFixture, AFullGaugeStartsTheBonusPhaseInTheStreetOnly) {
    struct Case {
        const char* name;
        bool started, pastFinish;
        int count;
        bool starts;
    };
    const Case cases[] = {
        {"full", true, false, 500, true},
        {"overfull", true, false, 730, true},
        {"one short", true, false, 499, false},
        {"before the tap", false, false, 500, false},
        {"past the finish", true, true, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.pastFinish) {
            moveHoleTo(90.0f);
            frames(1);
        }
        frames(12);  // the hole has taken the counter's size
        run().started = c.started;
        run().bonusCount = c.count;
        const float counter = run().sizeCounter;
        const float size = run().holeSize;
        frames(1);
        EXPECT_EQ(run().bonusActive, c.starts);
        EXPECT_EQ(gm->links().tapBonus->activeSelf(), c.starts);
        EXPECT_EQ(gm->links().vortexEffect->activeSelf(), c.starts);
        if (c.starts) {
            // The gauge is spent at once (a level that ends in the phase saves it empty)
            // and the hole grows by the grow pulse's quarter, which the counter keeps.
            EXPECT_EQ(run().bonusCount, 0);
            EXPECT_NEAR(run().sizeCounter, counter * 1.25f, 1.0f);
            frames(12);
            EXPECT_NEAR(run().holeSize, size * 1.25f, 0.06f);
        } else if (!c.pastFinish) {
            frames(12);
            EXPECT_LT(run().holeSize, size);
        }
    }
}

TEST_F(FlowFixture, BonusPhaseLastsNineSecondsAndTakesTapsOnTimeAtAnyFrameRate) {
    for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        SCOPED_TRACE(dt);
        float counterAfter[2] = {0.0f, 0.0f};
        for (const bool tapping : {false, true}) {
            TearDown();
            SetUp();
            holdSize(1.0f);
            run().started = true;
            run().bonusCount = 500;
            frames(1, dt);
            ASSERT_TRUE(run().bonusActive);
            float t = 0.0f;
            while (t < 1.0f - 1e-4f) {
                if (tapping) harness->input.tap(pg::Vec2(270, 500));
                frames(1, dt);
                t += dt;
            }
            counterAfter[tapping] = run().sizeCounter;
            float phase = t;
            while (run().bonusActive && phase < 20.0f) {
                frames(1, dt);
                phase += dt;
            }
            EXPECT_NEAR(phase, 9.0f, 0.05f);
            EXPECT_FALSE(gm->links().tapBonus->activeSelf());
            EXPECT_FALSE(gm->links().vortexEffect->activeSelf());
        }
        // Tapping every frame for a second feeds one swallow's worth every 0.2 s, whatever
        // the frame rate.
        EXPECT_NEAR(counterAfter[1] - counterAfter[0], 5.0f, 1.01f);
    }
}

TEST_F(StoredRun, BestFollowsTheScoreOnceBeatenAndACarriedScoreIsNamed) {
    struct Case {
        int carried, best, catches;
        const char* bestLine;
        const char* levelLine;  // empty: the line is hidden
    };
    // Level 4: a character is worth 5.
    const Case cases[] = {
        {0, 100, 4, "BEST : 100", ""},
        {0, 100, 30, "NEW BEST : 150", ""},
        {90, 100, 2, "BEST : 100", "+10 THIS LEVEL"},
        {90, 100, 3, "NEW BEST : 105", "+15 THIS LEVEL"},
        {0, 0, 1, "NEW BEST : 5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.carried) + " " + std::to_string(c.catches));
        restartWith({{"CurrentLevelIndex", 4}, {"Score", c.carried}, {"BestScore", c.best}});
        pg::GameObject* carriedLine = gm->links().carriedScoreText->gameObject();
        EXPECT_EQ(carriedLine->activeSelf(), c.carried > 0);
        if (c.carried > 0) {
            EXPECT_EQ(gm->links().carriedScoreText->text,
                      "SCORE " + std::to_string(c.carried) + " CARRIED OVER");
        }
        gm->startPlay();
        EXPECT_FALSE(carriedLine->activeSelf());
        for (int i = 0; i < c.catches; ++i)
            gm->catchCharacter(pg::Vec3(0), game::ScoreKind::Character);
        EXPECT_EQ(gm->links().bestScoreText->text, c.bestLine);
        pg::UIText* levelLine = gm->links().levelScoreText;
        EXPECT_EQ(levelLine->gameObject()->activeSelf(), *c.levelLine != '\0');
        if (*c.levelLine) {
            EXPECT_EQ(levelLine->text, c.levelLine);
        }
    }
}

}  // namespace
