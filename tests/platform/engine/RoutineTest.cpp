/*
 * Tests when coroutines advance and when they end, by counting the steps of a Waiter that a
 * harness drives at 1/60 s a frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/support/Harness.h"

namespace {

class Waiter : public pg::BehaviourT<Waiter> {
  public:
    int steps = 0;
    bool finished = false;
    pg::Routine waitHalfSecond() {
        ++steps;
        co_await pg::seconds(0.5f);
        ++steps;
        finished = true;
    }
    pg::Routine everyFrame() {
        for (;;) {
            ++steps;
            co_await pg::nextFrame();
        }
    }
};

struct Fixture : ::testing::Test {
    Waiter* w = nullptr;
    // Must stay below `w`: members are initialised in order, so a pointer set while `h` is being
    // built would otherwise be reset to nullptr.
    testing_support::Harness h{
        [this](pg::Scene& s) { w = s.createObject("w")->addComponent<Waiter>(); }};
    void SetUp() override { h.frame(); }
};

}  // namespace

TEST_F(Fixture, StartingRunsToTheFirstWaitAtOnce) {
    w->startCoroutine(w->waitHalfSecond());
    EXPECT_EQ(w->steps, 1);
    h.frames(29);  // 29/60 s < 0.5 s
    EXPECT_FALSE(w->finished);
    h.frames(2);
    EXPECT_TRUE(w->finished);
}

TEST_F(Fixture, ScaledWaitsFreezeAtTimeScaleZero) {
    w->startCoroutine(w->waitHalfSecond());
    pg::Time::setTimeScale(0.0f);
    h.frames(600);
    EXPECT_FALSE(w->finished);
    pg::Time::setTimeScale(1.0f);
    // The frozen frames counted for nothing, so the whole wait is still due: 31/60 s is just over
    // 0.5 s.
    h.frames(31);
    EXPECT_TRUE(w->finished);
}

TEST_F(Fixture, RoutinesEndWithTheirObjectAndWhenHidden) {
    w->startCoroutine(w->everyFrame());
    h.frames(3);
    // One step at the start and one in each of the three frames.
    EXPECT_EQ(w->steps, 4);
    w->gameObject()->setActive(false);
    EXPECT_EQ(h.scene().routineCount(), 0u);
    w->gameObject()->setActive(true);
    w->startCoroutine(w->everyFrame());
    h.scene().destroy(w->gameObject());
    h.frame();
    EXPECT_EQ(h.scene().routineCount(), 0u);
}
