// Steering with a scripted pointer over a real physics world: the camera's ray, the
// fraction per frame, the sky, the bonus speed and the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/flow/GameManager.h"
#include "game/hole/SteeringController.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Render.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/support/Harness.h"

namespace {

using game::GameManager;
using game::SteeringController;
using pg::Vec2;
using pg::Vec3;

// Steers a ball with a scripted pointer and checks both parts of its motion: the sideways catch-up
// towards the point hit by the camera's ray, and the forward speed set on its rigid body. The
// pointer gives a screen point, the controller records the hit in `currentHit`, and x closes part
// of the gap each frame. The run state held by the manager chooses the forward speed or stops the
// ball. Harness frames drive it all, so input set before a frame is seen during that frame.
constexpr float kDt = 1.0f / 60.0f;

class SteeringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::Harness>([this](pg::Scene& s) {
            pg::PhysicsWorld::install(s);
            gm = &addManager(s);
            game::SceneContext ctx{s};
            game::buildCameraAndLight(ctx);
            camera = ctx.camera->getComponent<pg::Camera>();
            auto* ground = s.createObject("Ground");
            ground->transform().setPosition(Vec3(19.12f, -0.5f, 40.0f));
            // The box is 1 thick and centred at y -0.5, so its top lies at y 0, the height the
            // tests aim at.
            ground->addComponent<pg::BoxCollider>()->size = Vec3(40, 1, 120);
            auto* tower = s.createObject("Tower");
            tower->transform().setPosition(Vec3(24.0f, 5.0f, 12.0f));
            // The tower spans x 23 to 25 and z 11 to 13, which puts the face towards the ball at x
            // 23.
            tower->addComponent<pg::BoxCollider>()->size = Vec3(2, 10, 2);

            ball = s.createObject("Ball");
            ball->transform().setPosition(Vec3(19.12f, 0.0f, -5.05f));
            auto* rb = ball->addComponent<pg::Rigidbody>();
            // With no gravity and y and rotation frozen, height and heading stay fixed, and the
            // trigger collider below keeps contacts from pushing the ball off course.
            rb->useGravity = false;
            rb->constraints = pg::RigidbodyConstraints::FreezePositionY |
                              pg::RigidbodyConstraints::FreezeRotation;
            auto* col = ball->addComponent<pg::SphereCollider>();
            col->radius = 0.25f;
            col->center = Vec3(0, 0.25f, 0);
            col->isTrigger = true;
            trail = ball->addComponent<pg::TrailRenderer>();
            ctl = ball->addComponent<SteeringController>();
            ctl->myCamera = camera;
            // At 60 frames a second this closes 8/60, about 0.133, of the sideways gap per frame.
            ctl->lerpSpeed = 8.0f;
            ctl->ballSpeed = 3.0f;
            ctl->bonusBallSpeed = 5.0f;
            ctl->trail = trail;
        });
        harness->frame();
    }
    void TearDown() override { harness.reset(); }
    void frames(int n, float dt = kDt) { harness->frames(n, dt); }
    Vec3 pos() const { return ball->transform().position(); }
    // The screen point whose ray meets the world at `world`.
    Vec2 screenOf(Vec3 world) const {
        // The projection uses the camera's current pose, so a point taken before the camera turns
        // no longer matches the ray. Depth is dropped, as a pointer has none.
        Vec3 s = camera->worldToScreenPoint(world);
        return Vec2(s.x, s.y);
    }

    GameManager* gm = nullptr;
    std::unique_ptr<testing_support::Harness> harness;
    pg::Camera* camera = nullptr;
    pg::GameObject* ball = nullptr;
    pg::TrailRenderer* trail = nullptr;
    SteeringController* ctl = nullptr;
};

TEST_F(SteeringTest, WithoutTouchTheBallGoesStraightAtBallSpeed) {
    Vec3 start = pos();
    frames(120);  // two seconds
    EXPECT_FLOAT_EQ(pos().x, start.x);
    EXPECT_FLOAT_EQ(pos().y, start.y);
    // Two seconds at 3 units a second give 6 units. Physics advances in fixed 0.02 s steps, so the
    // distance may differ by one step, 0.06.
    EXPECT_NEAR(pos().z - start.z, 3.0f * 2.0f, 3.0f * 0.02f + 1e-3f);  // to one fixed step
    EXPECT_EQ(ball->getComponent<pg::Rigidbody>()->velocity(), Vec3(0, 0, 3.0f));
    EXPECT_TRUE(trail->emitting);
}

TEST_F(SteeringTest, HeldTouchCoversTheClampedFractionEveryFrame) {
    Vec3 target(pos().x + 3.0f, 0.0f, pos().z + 6.0f);
    harness->input.press(screenOf(target));
    float x = pos().x;
    // From a gap of 3 the first frame covers 0.4 and leaves 2.6; after 20 frames about 0.17 is
    // left.
    const float f = std::clamp(8.0f * kDt, 0.0f, 1.0f);
    for (int i = 0; i < 20; ++i) {
        frames(1);
        const float hitX = ctl->currentHit.x;
        EXPECT_NEAR(hitX, target.x, 1e-2f);
        // The expected x is carried forward from its own last value, not read from the ball, so a
        // small error in each frame would add up and show.
        x = x + (hitX - x) * f;
        EXPECT_NEAR(pos().x, x, 1e-4f) << "frame " << i;
    }
    // Lifting the finger stops the sideways motion at once.
    harness->input.release();
    // One frame passes so that the release is taken in before the resting x is recorded.
    frames(1);
    const float held = pos().x;
    frames(30);
    EXPECT_FLOAT_EQ(pos().x, held);
}

TEST_F(SteeringTest, BuildingsAreTargetsAndTheSkyIsNot) {
    // The tower's face: its hit x is the target.
    harness->input.press(screenOf(Vec3(23.0f, 4.0f, 12.0f)));
    frames(1);
    EXPECT_NEAR(ctl->currentHit.x, 23.0f, 0.05f);
    EXPECT_GT(pos().x, 19.12f);
    harness->input.release();
    frames(1);

    // Looking level down the street, the upper half of the screen is sky.
    camera->gameObject()->transform().setRotation(pg::identityQuat());
    const float x = pos().x;
    // A ray into the sky hits nothing, so the held pointer gives no new target and x must not
    // change.
    harness->input.press(Vec2(270.0f, 900.0f));
    frames(10);
    EXPECT_FLOAT_EQ(pos().x, x);
    EXPECT_GT(pos().z, -5.0f);  // still going forward
}

TEST_F(SteeringTest, SidewaysCatchUpTakesTheSameTimeAtAnyFrameTime) {
    for (float dt : {1.0f / 144.0f, 1.0f / 90.0f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 15.0f, 0.1f}) {
        // The fixture is rebuilt by hand for each frame time, so each run starts from the same
        // position with a new pointer.
        TearDown();
        SetUp();
        Vec3 target(pos().x - 2.0f, 0.0f, pos().z + 6.0f);
        harness->input.press(screenOf(target));
        const float from = pos().x;
        // The frame count is rounded, so the expected gap below is computed from n * dt instead of
        // from 0.3 s. At 1/30 s this is 9 frames, leaving about 0.076 of the gap; closing a plain
        // 8/30 per frame would leave 0.061, outside the tolerance.
        const int n = static_cast<int>(std::lround(0.3f / dt));
        frames(n, dt);
        // The gap left is that of as many 1/60 s frames, each closing 8/60 of it.
        const float left = std::pow(1.0f - 8.0f / 60.0f, 60.0f * static_cast<float>(n) * dt);
        const float hitX = ctl->currentHit.x;
        EXPECT_NEAR((pos().x - hitX) / (from - hitX), left, 0.003f) << "dt " << dt;
    }
}

TEST_F(SteeringTest, BonusZoneSpeedAndEndOfRun) {
    runOf(gm).inBonusZone = true;
    frames(1);
    EXPECT_EQ(ball->getComponent<pg::Rigidbody>()->velocity(), Vec3(0, 0, 5.0f));

    ctl->isEmitting = false;
    frames(1);
    EXPECT_FALSE(trail->emitting);

    // `isEmitting` is still false, so a frame that ran the trail switch would turn this off again.
    trail->emitting = true;
    runOf(gm).ending = true;
    harness->input.press(screenOf(Vec3(pos().x + 3.0f, 0.0f, pos().z + 6.0f)));
    const Vec3 at = pos();
    frames(30);
    EXPECT_EQ(ball->getComponent<pg::Rigidbody>()->velocity(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(pos().x, at.x);
    // At the bonus speed 30 frames would cover 2.5 units; one fixed step covers 0.1.
    EXPECT_NEAR(pos().z, at.z, 0.11f);  // at most the step already under way
    EXPECT_TRUE(trail->emitting);       // the trail switch is skipped too
}

TEST_F(SteeringTest, CopiedTemplatePointsAtItsOwnTrail) {
    pg::Scene& s = harness->scene();
    pg::GameObject* t = s.createTemplate("BallTemplate");
    auto* tt = t->addComponent<pg::TrailRenderer>();
    auto* tc = t->addComponent<SteeringController>();
    tc->trail = tt;
    pg::GameObject* copy = s.instantiate(*t, Vec3(0.0f), pg::identityQuat());
    // The copy's pointer must lead to the trail on the copy, not to the template's, or the copied
    // ball would switch the wrong trail.
    EXPECT_EQ(copy->getComponent<SteeringController>()->trail,
              copy->getComponent<pg::TrailRenderer>());
}

}  // namespace
