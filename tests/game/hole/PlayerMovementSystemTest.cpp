// The hole entity follows the "holeslider" object in x and z; FreezeAllTag bodies keep a
// zero inverse inertia.
#include <gtest/gtest.h>

#include <memory>

#include "game/crowd/Components.h"
#include "game/hole/PlayerMovementSystem.h"
#include "platform/ecs/Components.h"
#include "platform/physics/EntityPhysics.h"
#include "tests/support/Harness.h"

namespace {

using namespace pg::physics;
using pg::Vec3;
using pg::ecs::Entity;

// Runs PlayerMovementSystem through whole harness frames and reads the results back from entity
// components. A tagged scene object supplies the position that hole entities follow, and the tests
// change that object or a component between frames to see what the system writes again. The
// fixture runs one frame before it fetches the default world and adds the system to it.
class PlayerMovementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::Harness>([this](pg::Scene& s) {
            slider = s.createObject("Follower");
            slider->setTag("holeslider");
            slider->transform().setPosition(Vec3(19.12f, 0.3f, -5.0f));
        });
        harness->frame();
        world = pg::ecs::World::defaultGameObjectInjectionWorld();
        ASSERT_NE(world, nullptr);
        world->getOrCreateSystem<game::PlayerMovementSystem>();
    }
    void TearDown() override { harness.reset(); }
    pg::ecs::EntityManager& em() { return world->entityManager(); }

    // Without a PhysicsVelocity the entity is not a moving body, which gives the tests a hole that
    // the system must leave alone. The zero inverse mass and inertia mean that forces cannot move
    // it, so a change of position comes from the system.
    Entity hole(Vec3 at, bool withVelocity = true) {
        Entity e = em().createEntity();
        em().addComponent(e, pg::ecs::Translation{at});
        em().addComponent(e, pg::ecs::LocalToWorld{});
        em().addComponent(e, game::HoleTag{});
        if (withVelocity) em().addComponent(e, PhysicsVelocity{});
        em().addComponent(e, PhysicsMass{0.0f, Vec3(0.0f)});
        return e;
    }

    std::unique_ptr<testing_support::Harness> harness;
    pg::ecs::World* world = nullptr;
    pg::GameObject* slider = nullptr;
};

TEST_F(PlayerMovementTest, HoleBodiesTakeTheFollowersXAndZOnly) {
    // The heights -0.2 and 1.0 both differ from the follower's 0.3, so a copied y would show up.
    Entity a = hole(Vec3(0, -0.2f, 0));
    Entity b = hole(Vec3(3, 1.0f, 7));
    Entity notABody = hole(Vec3(4, 0, 4), false);
    harness->frame();
    EXPECT_EQ(em().getComponent<pg::ecs::Translation>(a).value, Vec3(19.12f, -0.2f, -5.0f));
    EXPECT_EQ(em().getComponent<pg::ecs::Translation>(b).value, Vec3(19.12f, 1.0f, -5.0f));
    EXPECT_EQ(em().getComponent<pg::ecs::Translation>(notABody).value, Vec3(4, 0, 4));

    slider->transform().setPosition(Vec3(21.12f, 0.3f, -4.0f));
    harness->frame();
    EXPECT_EQ(em().getComponent<pg::ecs::Translation>(a).value, Vec3(21.12f, -0.2f, -4.0f));
    // The position is written directly: a follower that jumps by 2 in x leaves no velocity behind.
    EXPECT_EQ(em().getComponent<PhysicsVelocity>(a).linear, Vec3(0.0f));
}

TEST_F(PlayerMovementTest, FreezeAllTagLocksRotationEveryFrame) {
    Entity e = em().createEntity();
    em().addComponent(e, game::FreezeAllTag{});
    em().addComponent(e, PhysicsMass{1.0f, Vec3(2.0f)});
    // An untagged body with the same mass serves as the control and must keep its inverse inertia
    // of 2.
    Entity free = em().createEntity();
    em().addComponent(free, PhysicsMass{1.0f, Vec3(2.0f)});
    harness->frame();
    EXPECT_EQ(em().getComponent<PhysicsMass>(e).inverseInertia, Vec3(0.0f));
    EXPECT_EQ(em().getComponent<PhysicsMass>(free).inverseInertia, Vec3(2.0f));
    // Undoing the lock by hand shows whether it is applied again on the next frame or was set just
    // once.
    em().getComponent<PhysicsMass>(e).inverseInertia = Vec3(1.0f);
    harness->frame();
    EXPECT_EQ(em().getComponent<PhysicsMass>(e).inverseInertia, Vec3(0.0f));
    // Only rotation is locked; an inverse mass of 1 still lets the body be pushed along.
    EXPECT_FLOAT_EQ(em().getComponent<PhysicsMass>(e).inverseMass, 1.0f);
}

}  // namespace
