// The praise for long streaks and the shake on big catches: when each comes, on time
// alone, and what they leave alone (the camera that aims, reduced motion).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/CatchFeedback.h"
#include "game/meta/Settings.h"
#include "platform/engine/Camera.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using game::ScoreKind;
using game::ShakeTriggers;
using game::StreakPraise;

struct Said {
    float at;
    std::string word;
};

// Swallows every `every` seconds from 0 up to `until`, with a tick every frame of `dt` in
// between; what was said and when.
std::vector<Said> streakOf(StreakPraise& p, float every, float until, float dt, float from = 0.0f) {
    std::vector<Said> said;
    float next = from;
    for (float t = from; t <= until + 1e-4f; t += dt) {
        while (next <= t + 1e-5f) {
            if (auto w = p.swallow(next)) said.push_back({next, *w});
            next += every;
        }
        if (auto w = p.tick(t)) said.push_back({t, *w});
    }
    return said;
}

TEST(StreakPraise, WordsComeAtTheThresholdsOnceAStreakAndNeverInTheQuiet) {
    struct Case {
        const char* name;
        float every;  // seconds between swallows
        float until;
        std::vector<Said> said;
    };
    const Case cases[] = {
        // Ten a second: each threshold is reached well apart.
        {"steady", 0.1f, 20.0f, {{2.9f, "GREAT!"}, {8.9f, "AWESOME!"}, {15.9f, "AMAZING!"}}},
        // Forty a second: the second word is earned in the quiet and waits for its end,
        // by which time the streak has earned the top word: only the higher one shows.
        {"fast", 0.025f, 10.0f, {{0.725f, "GREAT!"}, {6.725f, "AMAZING!"}}},
        // Gaps just wider than a streak allows: every swallow starts a new streak.
        {"broken", StreakPraise::kStreakGap + 0.01f, 40.0f, {}},
    };
    for (const Case& c : cases) {
        StreakPraise p;
        const auto said = streakOf(p, c.every, c.until, 1.0f / 60.0f);
        ASSERT_EQ(said.size(), c.said.size()) << c.name;
        for (std::size_t i = 0; i < said.size(); ++i) {
            EXPECT_EQ(said[i].word, c.said[i].word) << c.name << " word " << i;
            EXPECT_NEAR(said[i].at, c.said[i].at, 1.0f / 60.0f + 1e-3f) << c.name << " word " << i;
        }
    }
}

TEST(StreakPraise, ANewStreakEarnsItsWordsAgainAfterTheQuiet) {
    StreakPraise p;
    auto first = streakOf(p, 0.1f, 3.0f, 1.0f / 60.0f);
    ASSERT_EQ(first.size(), 1u);
    // A pause ends the streak; the next one starts from nothing, and its first word comes
    // once it is long enough (and the quiet since the last word is over).
    EXPECT_FALSE(p.tick(3.5f).has_value());
    auto second = streakOf(p, 0.1f, 12.0f, 1.0f / 60.0f, 7.0f);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].word, "GREAT!");
    EXPECT_NEAR(second[0].at, 9.9f, 1e-3f);
}

TEST(ShakeTriggers, BigCatchesDiamondsAndBurstsShakeAndTheCrowdAloneDoesNot) {
    struct Case {
        const char* name;
        ScoreKind kind;
        float every;  // seconds between swallows of this kind
        int swallows;
        std::vector<int> shakesAt;  // which swallows (from 0) shake
        float amplitude;
    };
    const Case cases[] = {
        {"diamonds", ScoreKind::Diamond, 1.5f, 2, {0, 1}, ShakeTriggers::kDiamond},
        // A shower of them: one shake, then a rest.
        {"diamond shower", ScoreKind::Diamond, 0.25f, 20, {0, 5, 10, 15}, ShakeTriggers::kDiamond},
        {"prop", ScoreKind::PropCube, 1.5f, 2, {0, 1}, ShakeTriggers::kBigCatch},
        {"bonus prize", ScoreKind::BonusPrize, 0.01f, 30, {}, 0.0f},
        // Twenty within 0.6 s shake; what comes during the rest does not count.
        {"burst", ScoreKind::Character, 0.028f, 100, {19, 81}, ShakeTriggers::kBurstShake},
        {"steady crowd", ScoreKind::Character, 0.05f, 100, {}, 0.0f},
        {"objects", ScoreKind::Object, 0.028f, 20, {19}, ShakeTriggers::kBurstShake},
    };
    for (const Case& c : cases) {
        ShakeTriggers t;
        std::vector<int> shook;
        for (int i = 0; i < c.swallows; ++i) {
            const float a = t.swallow(c.kind, 10.0f + c.every * static_cast<float>(i));
            if (a > 0.0f) {
                shook.push_back(i);
                EXPECT_FLOAT_EQ(a, c.amplitude) << c.name;
            }
        }
        EXPECT_EQ(shook, c.shakesAt) << c.name;
    }
}

TEST(ScreenShake, FadesOnTimeAlikeAtEveryFrameTime) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f}) {
        game::ScreenShake s;
        s.kick(0.1f);
        EXPECT_FLOAT_EQ(s.amplitude(), 0.1f);
        float last = s.amplitude();
        float t = 0.0f;
        for (; t < 0.1f - 1e-4f; t += dt) {
            s.step(dt);
            EXPECT_LE(s.amplitude(), last) << dt;
            EXPECT_LE(glm::length(pg::Vec2(s.offset())), s.amplitude() * 1.415f) << dt;
            last = s.amplitude();
        }
        const float left = 1.0f - 0.1f / game::ScreenShake::kDuration;
        EXPECT_NEAR(s.amplitude(), 0.1f * left * left, 1e-4f) << dt;
        // A weaker kick does not cut the shake short; a stronger one starts it again.
        s.kick(0.01f);
        EXPECT_NEAR(s.amplitude(), 0.1f * left * left, 1e-4f) << dt;
        for (; t < game::ScreenShake::kDuration + 1e-3f; t += dt) s.step(dt);
        EXPECT_EQ(s.amplitude(), 0.0f) << dt;
        EXPECT_EQ(s.offset(), pg::Vec3(0.0f)) << dt;
        s.kick(0.05f);
        EXPECT_FLOAT_EQ(s.amplitude(), 0.05f) << dt;
    }
}

// In the game: a streak of swallows shows the word in the HUD at the same time whatever
// the frame time, for a short while.
TEST_F(FlowFixture, PraiseShowsInTheHudAtItsTimeAtAnyFrameTime) {
    holdSize(1.0f);
    pg::UIText* praise = links().praiseText;
    ASSERT_NE(praise, nullptr);
    ASSERT_FALSE(praise->gameObject()->activeSelf());
    const int first = game::StreakPraise::kWords[0].streak;
    // Twenty swallows a second, one each 0.05 s whatever the frame time.
    for (float dt : {1.0f / 30.0f, 1.0f / 120.0f}) {
        float shownAt = -1.0f, goneAt = -1.0f, clock = 0.0f, next = 0.0f;
        int swallowed = 0;
        while (clock < 8.0f && goneAt < 0.0f) {
            while (next <= clock + 1e-5f && swallowed < first + 10) {
                gm->scoreCharacter(pg::Vec3(19.0f, -3.0f, 5.0f), ScoreKind::Character);
                ++swallowed;
                next += 0.05f;
            }
            if (shownAt < 0.0f && praise->gameObject()->activeSelf()) shownAt = clock;
            if (shownAt >= 0.0f && !praise->gameObject()->activeSelf()) goneAt = clock;
            frames(1, dt);
            clock += dt;
        }
        // The word came with the swallow that made the streak long enough.
        EXPECT_NEAR(shownAt, 0.05f * (first - 1), dt + 1e-3f) << dt;
        EXPECT_EQ(praise->text, "GREAT!") << dt;
        EXPECT_NEAR(goneAt - shownAt, game::GameManager::kPraiseShown, dt + 1e-3f) << dt;
        frames(1, game::StreakPraise::kQuiet);  // the streak is over, the quiet too
    }
}

// A diamond shakes the drawn picture only: the camera's object, through which the pointer
// aims, stays where the framing put it. Reduced motion keeps the picture still.
TEST_F(FlowFixture, ADiamondShakesThePictureNotTheAimingCamera) {
    holdSize(1.0f);
    pg::Camera* cam = pg::Camera::main();
    ASSERT_NE(cam, nullptr);
    for (bool reduced : {false, true}) {
        game::Settings::setReducedMotion(reduced);
        frames(300);  // the framing settles
        const pg::Vec3 before = cam->transform().position();
        const pg::Vec2 screen(270.0f, 400.0f);
        const pg::Ray aimBefore = cam->screenPointToRay(screen);
        gm->scoreObject(pg::Vec3(19.0f, -3.0f, 5.0f), ScoreKind::Diamond);
        frames(1);
        EXPECT_GT(gm->screenShake().amplitude(), 0.0f);
        EXPECT_EQ(glm::length(cam->shake) > 0.0f, !reduced) << "reduced motion " << reduced;
        EXPECT_LT(glm::distance(cam->transform().position(), before), 1e-4f);
        const pg::Ray aim = cam->screenPointToRay(screen);
        EXPECT_LT(glm::distance(aim.origin, aimBefore.origin), 1e-4f);
        EXPECT_LT(glm::distance(aim.direction, aimBefore.direction), 1e-5f);
        // The picture moves by a few pixels, no more.
        const pg::Vec3 world(19.0f, 0.0f, 5.0f);
        const float moved = glm::distance(pg::Vec2(cam->drawnScreenPoint(world)),
                                          pg::Vec2(cam->worldToScreenPoint(world)));
        if (!reduced) {
            EXPECT_GT(moved, 1.0f);
        }
        EXPECT_LT(moved, 20.0f);
        frames(30);  // the shake is over
        EXPECT_EQ(cam->shake, pg::Vec3(0.0f));
    }
    game::Settings::setReducedMotion(false);
}

}  // namespace
