// The follower's chase step: turn limit and the distance-to-speed map.
#include <gtest/gtest.h>

#include "game/flow/GameManager.h"
#include "game/hole/Follower.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "tests/game/flow/RunAccess.h"

namespace {

using game::Follower;
using pg::Vec3;

// Drives one follower towards one target without running scene frames: a step sets the frame time
// and calls the follower's update directly, so nothing else moves. Both objects start at the
// origin unless a test places them.
class FollowerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is shared by the whole process, so it is reset before and after each test.
        pg::Time::reset();
        runOf(gm).speedBase = 1.7f;
        runOf(gm).speedLevel = 10.0f;  // speed value 1.9
        target = scene.createObject("Ball");
        follower = scene.createObject("Follower");
        followerBody = follower->addComponent<Follower>();
        followerBody->Player = target;
    }
    void TearDown() override { pg::Time::reset(); }
    void step(float dt) {
        pg::Time::beginFrame(dt);
        followerBody->update();
    }

    pg::Scene scene{"FollowerTest"};
    // Has to stay below the scene, since members are initialised in declaration order and the
    // manager is created inside it.
    game::GameManager& gm = addManager(scene);
    pg::GameObject* target = nullptr;
    pg::GameObject* follower = nullptr;
    Follower* followerBody = nullptr;
};

TEST_F(FollowerTest, SpeedFollowsTheDistance) {
    struct Case {
        Vec3 offset;  // target from the follower, which faces +z
        float speed;  // expected units per second
    };
    // The speed is (distance - 0.1) / 0.7 times the speed value, which makes 0.8 the distance of
    // full speed. At 0.15 the formula would still give a little, but the follower stands still, so
    // the cut-off lies between 0.15 and 0.2. The raised target is at distance 1, from 0.8 up and
    // 0.6 ahead.
    const Case cases[] = {
        {Vec3(0, 0, 1.5f), 3.8f},                            // (1.5 - 0.1) / 0.7 x 1.9
        {Vec3(0, 0, 0.8f), 1.9f},                            // the full speed value
        {Vec3(0, 0, 0.2f), 0.1f / 0.7f * 1.9f},              // one seventh at 0.2
        {Vec3(0, 0, 0.15f), 0.0f},                           // too close: turns only
        {Vec3(0, 0.8f, 0.6f), (1.0f - 0.1f) / 0.7f * 1.9f},  // height counts in the distance
        {Vec3(0, 0, 4.0f), (4.0f - 0.1f) / 0.7f * 1.9f},     // not clamped above
    };
    const float dt = 0.01f;
    for (const Case& c : cases) {
        // Place and facing are both reset, so no case inherits the walk or turn of the one before.
        follower->transform().setPositionAndRotation(Vec3(19.12f, 0, 0), pg::identityQuat());
        target->transform().setPosition(Vec3(19.12f, 0, 0) + c.offset);
        step(dt);
        Vec3 moved = follower->transform().position() - Vec3(19.12f, 0, 0);
        EXPECT_NEAR(moved.z, c.speed * dt, 1e-5f) << c.offset.y << " " << c.offset.z;
        EXPECT_NEAR(moved.x, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(moved.y, 0.0f);  // the vertical offset does not tilt the facing
    }
}

TEST_F(FollowerTest, SpeedValueIsTheUpgradedOneTimesThePace) {
    // At distance 1.5 the factor is 2, so the follower covers 2 x 2.3 x 0.01 = 0.046 in the step,
    // and three times that at pace 3.
    gm.setSpeedLevel(30.0f);  // 1.7 + 0.6
    target->transform().setPosition(Vec3(0, 0, 1.5f));
    step(0.01f);
    EXPECT_NEAR(follower->transform().position().z, 1.4f / 0.7f * 2.3f * 0.01f, 1e-5f);
    followerBody->pace = 3.0f;
    // Back to the start, because the first step shortened the distance and with it the speed.
    follower->transform().setPosition(Vec3(0.0f));
    step(0.01f);
    EXPECT_NEAR(follower->transform().position().z, 1.4f / 0.7f * 2.3f * 3.0f * 0.01f, 1e-5f);
}

TEST_F(FollowerTest, TurnsAtMostThreeHundredDegreesASecondAndCurvesBack) {
    target->transform().setPosition(Vec3(0, 0, -1.0f));  // directly behind
    // The full turn would be 180 degrees, but 300 a second allows 30 in this step.
    step(0.1f);
    const float turned = pg::angleDegrees(follower->transform().rotation(), pg::identityQuat());
    EXPECT_NEAR(turned, 30.0f, 1e-2f);
    // It walked forward along its new facing at the speed for distance 1.
    Vec3 p = follower->transform().position();
    EXPECT_NEAR(glm::length(p), (1.0f - 0.1f) / 0.7f * 1.9f * 0.1f, 1e-4f);
    // Another 1.2 seconds allow up to 360 degrees of turning, enough to come round and close in.
    for (int i = 0; i < 60; ++i) step(0.02f);
    EXPECT_LT(glm::distance(follower->transform().position(), target->transform().position()),
              0.5f);
}

TEST_F(FollowerTest, SmallTurnEndsExactlyOnTheWantedFacing) {
    target->transform().setPosition(Vec3(0.1f, 0, 1.0f));
    step(0.1f);
    // About 5.7 degrees off straight ahead, well within the 30 allowed, so the turn must land on
    // it without overshooting. The direction is taken from the origin, where the follower stood
    // before the step.
    pg::Quat wanted = pg::lookRotation(Vec3(0.1f, 0, 1.0f));
    EXPECT_LT(pg::angleDegrees(follower->transform().rotation(), wanted), 1e-3f);
}

}  // namespace
