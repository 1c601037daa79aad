// The hole's catching cylinder follows the hole's size, through the command buffer.
#include <gtest/gtest.h>

#include "game/crowd/Components.h"
#include "game/flow/RunState.h"
#include "game/hole/HoleColliderGrowthSystem.h"
#include "game/hole/HoleFollowSystem.h"
#include "platform/ecs/Components.h"
#include "platform/engine/Time.h"
#include "platform/physics/EntityPhysicsSystems.h"

namespace {

using namespace pg::physics;
using game::HoleColliderGrowthSystem;
using pg::Vec3;

// Sets the tilt, side count, bevel, filter and material explicitly, so that comparing whole
// colliders shows whether a change of radius disturbed any of them.
PhysicsCollider holeCylinder(float radius) {
    CylinderGeometry g;
    g.center = Vec3(0, 0.1f, 0);
    g.orientation = glm::angleAxis(0.3f, Vec3(0, 1, 0));
    g.height = 1.5f;
    g.radius = radius;
    g.sideCount = 32;
    g.bevelRadius = 0.02f;
    PhysicsMaterial m;
    m.friction = 0.0f;
    m.response = CollisionResponse::RaiseTriggerEvents;
    return PhysicsCollider::createCylinder(g, CollisionFilter{0x10, 0x40, 0}, m);
}

class IncreaseHoleTest : public ::testing::Test {
  protected:
    void SetUp() override { pg::Time::reset(); }
    void TearDown() override { pg::Time::reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so the systems see this frame's time when the world updates.
            pg::Time::beginFrame(1.0f / 60.0f);
            world.update();
        }
    }
    pg::ecs::Entity hole(Vec3 at, float radius) {
        auto e = em.createEntity();
        em.addComponent(e, pg::ecs::Translation{at});
        em.addComponent(e, pg::ecs::Rotation{});
        em.addComponent(e, game::HoleTag{});
        em.addComponent(e, holeCylinder(radius));
        em.addComponent(e, PhysicsVelocity{});
        em.addComponent(e, PhysicsMass{0.0f, Vec3(0.0f)});
        return e;
    }

    // Declared before the world and so destroyed after it, because the growth system keeps a
    // pointer to it.
    game::RunState run;
    pg::ecs::World world{"Default World"};
    pg::ecs::EntityManager& em = world.entityManager();
};

TEST_F(IncreaseHoleTest, RadiusIsHalfTheSizeLessAFiveHundredthWithAFloor) {
    struct Case {
        float size, radius;
    };
    // Half the size less 0.05, but at least 0.1: 0.64 gives 0.32 - 0.05 = 0.27. The floor is met
    // exactly at 0.3, and 0.31 is just above it with 0.105. Zero and negative sizes land on the
    // floor too.
    const Case cases[] = {{0.64f, 0.27f}, {2.0f, 0.95f}, {0.2f, 0.1f}, {0.1f, 0.1f},
                          {0.0f, 0.1f},   {-1.0f, 0.1f}, {0.3f, 0.1f}, {0.31f, 0.105f}};
    world.getOrCreateSystem<HoleColliderGrowthSystem>().run = &run;
    auto e = hole(Vec3(0), 0.5f);
    for (const Case& c : cases) {
        EXPECT_NEAR(HoleColliderGrowthSystem::radiusFor(c.size), c.radius, 1e-6f) << c.size;
        run.holeSize = c.size;
        // One frame is enough, as the recorded change is played back before the world update
        // returns.
        frames(1);
        EXPECT_NEAR(em.getComponent<PhysicsCollider>(e).cylinder.radius, c.radius, 1e-6f) << c.size;
    }
}

TEST_F(IncreaseHoleTest, EveryOtherPropertyOfTheTemplateCylinderStays) {
    world.getOrCreateSystem<HoleColliderGrowthSystem>().run = &run;
    auto a = hole(Vec3(0), 0.27f);
    auto b = hole(Vec3(5, 0, 0), 0.27f);
    // The size climbs from 0.5 to 2.49 over 200 replacements, so an error that builds up from one
    // to the next would show at the end. Two holes are used because every hole entity has to
    // follow the one size.
    for (int i = 0; i < 200; ++i) {
        run.holeSize = 0.5f + 0.01f * static_cast<float>(i);
        frames(1);
    }
    for (auto e : {a, b}) {
        PhysicsCollider expected = holeCylinder(HoleColliderGrowthSystem::radiusFor(run.holeSize));
        EXPECT_EQ(em.getComponent<PhysicsCollider>(e), expected);
    }
}

TEST_F(IncreaseHoleTest, NewRadiusCatchesFromTheStepAfterTheFrameThatRecordedIt) {
    world.getOrCreateSystem<HoleColliderGrowthSystem>().run = &run;
    world.getOrCreateSystem<BuildPhysicsWorld>();
    auto& step = world.getOrCreateSystem<StepPhysicsWorld>();
    world.getOrCreateSystem<ExportPhysicsWorld>();

    auto h = hole(Vec3(0), 0.1f);
    auto c = em.createEntity();
    // The box is 0.1 wide, so its near side is at x = 0.55: out of reach for radius 0.1, well
    // inside radius 0.95.
    em.addComponent(c, pg::ecs::Translation{Vec3(0.6f, 0, 0)});
    em.addComponent(c, pg::ecs::Rotation{});
    BoxGeometry box;
    box.size = Vec3(0.1f, 0.25f, 0.25f);
    em.addComponent(c, PhysicsCollider::createBox(box, CollisionFilter{0x50, 0x10, 0}));
    em.addComponent(c, PhysicsVelocity{});
    em.addComponent(c, PhysicsMass{});
    // Without gravity the box stays in place during the frames in which nothing should touch it.
    em.addComponent(c, PhysicsGravityFactor{0.0f});

    // Half of 0.2 less 0.05 would be 0.05, so the floor keeps the radius at 0.1.
    run.holeSize = 0.2f;
    frames(2);
    EXPECT_TRUE(step.triggerEvents().empty());
    run.holeSize = 2.0f;  // radius 0.95 recorded in this frame
    frames(1);
    // The physics step of this frame still used the old cylinder, so the overlap is reported one
    // frame later.
    EXPECT_TRUE(step.triggerEvents().empty());
    frames(1);
    ASSERT_EQ(step.triggerEvents().size(), 1u);
    (void)h;
}

}  // namespace
