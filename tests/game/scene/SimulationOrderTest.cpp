// The order of the simulation group as the game registers it. Each system reads what the
// ones before it wrote in the same frame; a system moved to another place still runs, only
// a frame late or early, which no other test would notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "game/crowd/Components.h"
#include "game/crowd/CrowdMovementSystem.h"
#include "game/crowd/FigureLink.h"
#include "game/crowd/FreezeSystem.h"
#include "game/hole/HoleColliderGrowthSystem.h"
#include "game/hole/HoleFollowSystem.h"
#include "game/hole/PlayerMovementSystem.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysicsSystems.h"
#include "tests/game/support/GameHarness.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Entity;
namespace phys = pg::physics;

struct Named {
    std::type_index type;
    const char* name;
};

// The game's timing rules, in order.
const Named kOrder[] = {
    {typeid(CrowdMovementSystem), "crowd movement"},
    {typeid(PlayerMovementSystem), "hole entity follow"},
    {typeid(FreezeSystem), "freeze"},
    {typeid(HoleColliderGrowthSystem), "hole collider growth"},
    {typeid(phys::BuildPhysicsWorld), "physics build"},
    {typeid(phys::StepPhysicsWorld), "physics step"},
    {typeid(phys::ExportPhysicsWorld), "physics export"},
    {typeid(HoleFollowSystem), "swallow trigger"},
    {typeid(FigureLink), "crowd render link"},
    {typeid(pg::ecs::EndSimulationEntityCommandBufferSystem), "end-of-simulation playback"},
};

std::vector<std::string> expectedOrder() {
    std::vector<std::string> names;
    for (const Named& n : kOrder) names.push_back(n.name);
    return names;
}

std::vector<std::string> registeredOrder(const pg::ecs::World& world) {
    std::vector<std::string> names;
    for (pg::ecs::SystemBase* s : world.simulationGroup()) {
        const std::type_index type(typeid(*s));
        std::string name = std::string("unexpected system ") + type.name();
        for (const Named& n : kOrder)
            if (n.type == type) name = n.name;
        names.push_back(name);
    }
    return names;
}

class SimulationGroupTest : public ::testing::Test {
  protected:
    // The game's own start-up around a scene holding only the object the hole follows.
    void SetUp() override {
        harness = std::make_unique<testing_support::GameHarness>([this](pg::Scene& s) {
            slider = s.createObject("Slider");
            slider->setTag("holeslider");
            slider->transform().setPosition(Vec3(0.0f));
        });
        harness->frame();
        world = pg::ecs::World::defaultGameObjectInjectionWorld();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override { harness.reset(); }
    pg::ecs::EntityManager& em() { return world->entityManager(); }

    Entity hole(Vec3 at) {
        Entity e = em().createEntity();
        em().addComponent(e, pg::ecs::Translation{at});
        em().addComponent(e, pg::ecs::Rotation{});
        em().addComponent(e, pg::ecs::LocalToWorld{});
        em().addComponent(e, HoleTag{});
        phys::CylinderGeometry g;
        g.radius = 0.5f;
        g.height = 1.0f;
        phys::PhysicsMaterial m;
        m.response = phys::CollisionResponse::RaiseTriggerEvents;
        em().addComponent(e, phys::PhysicsCollider::createCylinder(g, {0x10, 0x40, 0}, m));
        em().addComponent(e, phys::PhysicsVelocity{});
        em().addComponent(e, phys::PhysicsMass{0.0f, Vec3(0.0f)});
        return e;
    }
    Entity character(Vec3 at) {
        Entity e = em().createEntity();
        em().addComponent(e, pg::ecs::Translation{at});
        em().addComponent(e, pg::ecs::Rotation{});
        em().addComponent(e, CharacterTag{});
        em().addComponent(e, EntityMovementData{});
        phys::BoxGeometry box;
        box.size = Vec3(0.1f, 0.25f, 0.25f);
        em().addComponent(e, phys::PhysicsCollider::createBox(box, {0x50, 0x10, 0}));
        em().addComponent(e, phys::PhysicsVelocity{});
        em().addComponent(e, phys::PhysicsMass{1.0f, Vec3(0.0f)});
        em().addComponent(e, phys::PhysicsGravityFactor{1.0f});
        return e;
    }

    std::unique_ptr<testing_support::GameHarness> harness;
    pg::ecs::World* world = nullptr;
    pg::GameObject* slider = nullptr;
};

TEST_F(SimulationGroupTest, TheGameRegistersItsSystemsInTheOrderOfItsTimingRules) {
    EXPECT_EQ(registeredOrder(*world), expectedOrder());
}

// Within one frame: the crowd's velocities are integrated by this frame's step, the hole
// body stands where the player is now during the step, and the swallow trigger reads that
// step's events. Any of the three a frame late leaves the character uncaught or unmoved.
TEST_F(SimulationGroupTest, OneFrameMovesTheCrowdAndTheHoleAndCatchesWhatTheStepSaw) {
    Entity playerBody = em().createEntity();
    em().addComponent(playerBody, pg::ecs::Translation{Vec3(0.0f, 0.0f, -5.0f)});
    em().addComponent(playerBody, PlayerBodyTag{});
    hole(Vec3(0.0f));
    const Vec3 player(3.0f, 0.0f, 0.0f);
    const Entity waiting = character(player);
    const Entity walking = character(Vec3(-3.0f, 0.0f, 0.0f));
    slider->transform().setPosition(player);

    harness->frame();
    EXPECT_TRUE(em().getComponent<CharacterTag>(waiting).isOk);
    EXPECT_FALSE(em().getComponent<CharacterTag>(walking).isOk);
    EXPECT_NEAR(em().getComponent<pg::ecs::Translation>(walking).value.z, -1.0f / 60.0f, 1e-4f);
}

}  // namespace
}  // namespace game
