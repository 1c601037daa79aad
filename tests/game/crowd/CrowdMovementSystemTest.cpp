/*
 * Runs CrowdMovementSystem on a few entities in a test world and reads back the components it
 * wrote. Tests create characters, set the frame time with the static CrowdWorld::tick and then
 * call update, so the tick has to come first. The system sets velocity, ground height, running
 * flag and rotation, but only while a player body exists, and it passes over entities tagged as
 * templates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/crowd/CrowdMovementSystem.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Rotation;
using pg::ecs::Translation;
using pg::physics::PhysicsVelocity;

class CrowdMovementSystemTest : public ::testing::Test {
  protected:
    test::CrowdWorld w;
    // Declared after the world because members are initialised in order and this one needs the
    // world to exist.
    CrowdMovementSystem& sys = w.world->getOrCreateSystem<CrowdMovementSystem>();
};

// Only the height changes: z stays at 10.15 although the velocity is -1 along it, as update sets
// the velocity and leaves the moving to others.
TEST_F(CrowdMovementSystemTest, FirstUpdatePutsASpawnedCharacterOnTheGround) {
    w.playerBody();
    auto e = w.character(Vec3(19.27f, -7.0f, 10.15f));
    test::CrowdWorld::tick(1.0f / 60.0f);
    sys.update();
    EXPECT_EQ(w.em().getComponent<Translation>(e).value, Vec3(19.27f, 0.0f, 10.15f));
    EXPECT_EQ(w.em().getComponent<PhysicsVelocity>(e).linear, Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(w.em().getComponent<CharacterTag>(e).isRunning);
}

TEST_F(CrowdMovementSystemTest, VelocityRestartsFromTheFixedDirection) {
    struct Case {
        bool caught;
        Vec3 expected;
    };
    w.playerBody();
    test::CrowdWorld::tick(1.0f / 60.0f);
    for (Case c : {Case{false, Vec3(0, 0, -1)}, Case{true, Vec3(0, -2, -1)}}) {
        SCOPED_TRACE(c.caught ? "caught" : "in the crowd");
        auto e = w.character(Vec3(19, -1.5f, 20), c.caught);
        // Sideways and forward speed are overwritten in both cases. The fall speed of -2 survives
        // only for the caught character; the other gets 0.
        w.em().getComponent<PhysicsVelocity>(e).linear = Vec3(3, -2, 5);
        sys.update();
        EXPECT_EQ(w.em().getComponent<PhysicsVelocity>(e).linear, c.expected);
        // A caught character keeps falling; one in the crowd is held on the ground.
        EXPECT_EQ(w.em().getComponent<Translation>(e).value.y, c.caught ? -1.5f : 0.0f);
    }
}

// The start values all differ from what an update would write, and half a second is long enough
// for a turn to show.
TEST_F(CrowdMovementSystemTest, WithoutThePlayerBodyNothingIsWritten) {
    const pg::Quat turned = pg::yawDegrees(90.0f);
    auto e = w.character(Vec3(19, -7, 20));
    w.em().getComponent<PhysicsVelocity>(e).linear = Vec3(3, -2, 5);
    w.em().getComponent<Rotation>(e).value = turned;
    test::CrowdWorld::tick(0.5f);
    sys.update();
    EXPECT_EQ(w.em().getComponent<PhysicsVelocity>(e).linear, Vec3(3, -2, 5));
    EXPECT_EQ(w.em().getComponent<Translation>(e).value.y, -7.0f);
    EXPECT_EQ(w.em().getComponent<Rotation>(e).value, turned);
    EXPECT_FALSE(w.em().getComponent<CharacterTag>(e).isRunning);
}

TEST_F(CrowdMovementSystemTest, RotationEasesTowardsIdentityAtOnePaceAtAnyFrameTime) {
    w.playerBody();
    auto e = w.character(Vec3(19, 0, 20));
    const pg::Quat turned = pg::yawDegrees(90.0f);
    auto angle = [&] {
        return pg::angleDegrees(w.em().getComponent<Rotation>(e).value, pg::identityQuat());
    };

    // A frame of 1/60 s turns 3/60 of the remaining angle.
    w.em().getComponent<Rotation>(e).value = turned;
    test::CrowdWorld::tick(1.0f / 60.0f);
    sys.update();
    // That leaves 95 percent of 90 degrees, or 85.5.
    EXPECT_NEAR(angle(), 90.0f * (1.0f - 3.0f / 60.0f), 0.02f);

    // Half a second turns as far in frames of any length.
    const float expected = 90.0f * std::pow(1.0f - 3.0f / 60.0f, 30.0f);
    // 0.95 to the power of 30 leaves about 19.3 degrees. Scaling the turn linearly with frame time
    // would fail here: a single half-second frame would give a factor of 1.5 and swing past
    // identity.
    for (int frames : {72, 30, 15, 8, 1}) {
        w.em().getComponent<Rotation>(e).value = turned;
        for (int i = 0; i < frames; ++i) {
            test::CrowdWorld::tick(0.5f / static_cast<float>(frames));
            sys.update();
        }
        EXPECT_NEAR(angle(), expected, 0.1f) << frames << " frames";
    }
}

// Apart from the tag this is an ordinary character below the ground, so an untouched height and
// running flag show that the tag alone excludes it.
TEST_F(CrowdMovementSystemTest, TheCrowdTemplateIsNotMoved) {
    w.playerBody();
    auto t = w.character(Vec3(19, -7, 20));
    w.em().addComponent(t, pg::ecs::TemplateTag{});
    test::CrowdWorld::tick(1.0f / 60.0f);
    sys.update();
    EXPECT_EQ(w.em().getComponent<Translation>(t).value.y, -7.0f);
    EXPECT_FALSE(w.em().getComponent<CharacterTag>(t).isRunning);
}

}  // namespace
}  // namespace game
