/*
 * Runs tweens by hand-fed time steps and checks the values, callbacks and lifetimes that result.
 * Most tests build a TweenScene for a clean start, create tweens through Tweens::to or a Sequence,
 * then call Tweens::update with chosen seconds. The last test instead installs the tween pass and
 * lets Engine::frame drive it. Tweens live in state shared by the whole process, so what one test
 * leaves behind would run in the next unless TweenScene clears it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

namespace {

using pg::Ease;
using pg::Tweens;
using pg::Vec3;

// A bare scene for targets, and a clean tween pass.
struct TweenScene {
    // Leftovers of an earlier test go first, then the scene is registered before it is loaded by
    // name. The closing frame has zero length, so it passes no game time before the test begins.
    TweenScene() {
        pg::Engine::shutdown();
        Tweens::killAll();
        pg::SceneManager::registerScene("TweenTest", [](pg::Scene&) {});
        pg::SceneManager::loadScene("TweenTest");
        pg::Engine::frame(0.0f);
    }
    // A test declares its TweenScene first, so this runs after its other locals are gone.
    // Callbacks that captured those locals by reference must therefore be dropped here without
    // being called. The empty late hook leaves nothing for the frames of a later test to call.
    ~TweenScene() {
        Tweens::killAll();
        pg::Engine::shutdown();
        pg::Engine::setLateHook({});
    }
    pg::Scene& scene() { return *pg::SceneManager::activeScene(); }
};

TEST(Tween, EasingCurves) {
    struct Case {
        Ease ease;
        float t, v;
    };
    // OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75. The last case passes t = 1.5 and expects 1,
    // so t beyond the end is clamped.
    for (const Case c : {Case{Ease::Linear, 0.25f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                         Case{Ease::OutBack, 0.0f, 0.0f}, Case{Ease::OutBack, 1.0f, 1.0f},
                         Case{Ease::Linear, 1.5f, 1.0f}}) {
        EXPECT_NEAR(pg::evaluateEase(c.ease, c.t), c.v, 1e-5f);
    }
    // Back-out with overshoot 1.70158 peaks about 10 % past the end.
    float peak = 0.0f;
    // Steps of 0.01 can miss the true peak, which lies near t = 0.58, hence the wider tolerance of
    // the check.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, pg::evaluateEase(Ease::OutBack, i / 100.0f));
    EXPECT_NEAR(peak, 1.0999f, 2e-3f);
}

TEST(Tween, FloatTweenReportsEveryStepEndsExactlyAndCompletesOnce) {
    TweenScene ts;
    std::vector<float> seen;
    int completed = 0;
    pg::Tween t = Tweens::to(120.0f, 127.0f, 1.0f, [&](float v) { seen.push_back(v); });
    t.onComplete([&] { ++completed; });
    Tweens::update(0.5f);
    ASSERT_EQ(seen.size(), 1u);
    // Half way through, the value is 120 + 7 * 0.75 = 125.25, the same 0.75 that OutQuad gives at
    // 0.5.
    EXPECT_NEAR(seen[0], 120.0f + 7.0f * 0.75f, 1e-4f);  // the default ease
    EXPECT_TRUE(t.isActive());
    Tweens::update(0.5f);
    // The comparison is exact on purpose: the last step must hand over the end value itself, not a
    // rounded result of the curve.
    EXPECT_EQ(seen.back(), 127.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.isActive());
    Tweens::update(0.5f);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, SixtyFramesOfASixtiethMakeOneSecond) {
    TweenScene ts;
    float last = 0.0f;
    Tweens::to(
        0.0f, 1.0f, 1.0f, [&](float v) { last = v; }, nullptr, Ease::Linear);
    // Sixty float additions of 1/60 need not sum to exactly 1, yet the tween must be unfinished
    // after 59 steps and finished after 60.
    for (int i = 0; i < 59; ++i) Tweens::update(1.0f / 60.0f);
    EXPECT_LT(last, 1.0f);
    Tweens::update(1.0f / 60.0f);
    EXPECT_EQ(last, 1.0f);
}

TEST(Tween, SequenceMovesFollowOnAndCarryLeftoverTime) {
    TweenScene ts;
    pg::GameObject* o = ts.scene().createObject("Icon");
    // Starting at z = 5 shows that a move begins from where the object stands: half of the first
    // move brings z to 2.5.
    o->transform().setPosition(Vec3(0, 0, 5));
    int completed = 0;
    pg::Sequence(*o)
        .appendMove(Vec3(100, 0, 0), 0.3f, Ease::Linear)
        .appendMove(Vec3(100, 200, 0), 0.5f, Ease::Linear)
        .onComplete([&] { ++completed; })
        .play();
    Tweens::update(0.15f);
    EXPECT_NEAR(o->transform().position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(o->transform().position().z, 2.5f, 1e-3f);
    Tweens::update(0.25f);  // 0.1 s into the second move
    EXPECT_NEAR(o->transform().position().x, 100.0f, 1e-3f);
    // The second move covers 200 in 0.5 s, so 0.1 s of it gives 40. Without the carried time y
    // would still be 0.
    EXPECT_NEAR(o->transform().position().y, 40.0f, 1e-3f);
    EXPECT_EQ(completed, 0);
    Tweens::update(0.4f);
    EXPECT_EQ(o->transform().position(), Vec3(100, 200, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST(Tween, ATweenDiesWithItsTargetWithoutCallingBack) {
    TweenScene ts;
    pg::GameObject* seq = ts.scene().createObject("Moving");
    pg::GameObject* owner = ts.scene().createObject("Owner");
    int calls = 0;
    pg::Sequence(*seq)
        .appendMove(Vec3(1, 0, 0), 1.0f, Ease::Linear)
        .onComplete([&] { ++calls; })
        .play();
    pg::Tween f = Tweens::to(
        0, 1, 1.0f, [&](float) { ++calls; }, owner);
    f.onComplete([&] { ++calls; });
    Tweens::update(0.1f);
    // The one call is the float tween's step; the sequence calls back only when it completes.
    EXPECT_EQ(calls, 1);
    ts.scene().destroy(seq);
    ts.scene().destroy(owner);  // marked: its memory goes at the end of the frame
    // Both objects are still in memory here, so being marked for destruction is enough to end
    // their tweens.
    EXPECT_EQ(Tweens::activeCount(), 0u);
    EXPECT_FALSE(f.isActive());
    Tweens::update(2.0f);
    EXPECT_EQ(calls, 1);
    // Now the objects are really freed, and a further pass must not reach them through a tween.
    ts.scene().flushDestroyed();
    Tweens::update(2.0f);
    EXPECT_EQ(calls, 1);
}

TEST(Tween, KilledTweensStopWhereTheyStand) {
    TweenScene ts;
    pg::GameObject* o = ts.scene().createObject("Icon");
    int completed = 0;
    pg::Tween t = pg::Sequence(*o)
                      .appendMove(Vec3(10, 0, 0), 1.0f, Ease::Linear)
                      .onComplete([&] { ++completed; })
                      .play();
    float v = -1.0f;
    Tweens::to(
        0, 1, 1.0f, [&](float x) { v = x; }, o);
    Tweens::update(0.5f);
    t.kill();
    Tweens::update(1.0f);
    // Killed at 0.5 s of 1 s, the move stays at 5 of 10. It neither jumps to its end nor
    // completes, although another full second was passed.
    EXPECT_NEAR(o->transform().position().x, 5.0f, 1e-3f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(v, 1.0f);  // the float tween of the same target went on
    Tweens::kill(o);
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST(Tween, CallbacksMayStartKillAndDestroy) {
    TweenScene ts;
    pg::GameObject* o = ts.scene().createObject("Icon");
    std::vector<float> second;
    pg::Tween other = Tweens::to(0, 1, 5.0f, [](float) {});
    // This callback runs inside Tweens::update, so it ends one tween, adds another and destroys an
    // object while the pass is still under way.
    Tweens::to(0, 1, 0.1f, [](float) {}).onComplete([&] {
        other.kill();
        ts.scene().destroy(o);
        Tweens::to(
            0, 10, 1.0f, [&](float v) { second.push_back(v); }, nullptr, Ease::Linear);
    });
    Tweens::update(0.1f);
    EXPECT_TRUE(second.empty());  // a tween started in a callback waits for the next pass
    EXPECT_FALSE(other.isActive());
    Tweens::update(0.5f);
    ASSERT_EQ(second.size(), 1u);
    // Only the second pass counts for the new tween: 0.5 s of 1 s towards 10 gives 5.
    EXPECT_NEAR(second[0], 5.0f, 1e-3f);
}

TEST(Tween, TheFramePassUsesScaledTime) {
    TweenScene ts;
    // From here Engine::frame advances the tweens, so this test makes no call to Tweens::update.
    Tweens::install();
    float v = 0.0f;
    Tweens::to(
        0, 1, 1.0f, [&](float x) { v = x; }, nullptr, Ease::Linear);
    pg::Time::setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i) pg::Engine::frame(1.0f / 60.0f);
    EXPECT_EQ(v, 0.0f);
    pg::Time::setTimeScale(0.5f);
    // Sixty frames of 1/60 s at half speed make 0.5 s of game time, so the linear tween stands at
    // 0.5. The thirty frames at scale 0 added nothing.
    for (int i = 0; i < 60; ++i) pg::Engine::frame(1.0f / 60.0f);
    EXPECT_NEAR(v, 0.5f, 1e-3f);
}

}  // namespace
