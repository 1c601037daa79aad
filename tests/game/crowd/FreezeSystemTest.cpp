#include <gtest/gtest.h>

#include "game/crowd/FreezeSystem.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

using pg::Vec3;
using pg::physics::PhysicsMass;

TEST(FreezeSystem, LocksCrowdAndPlayerBodyRotationOnly) {
    test::CrowdWorld w;
    auto& sys = w.world->getOrCreateSystem<FreezeSystem>();
    auto crowd = w.character(Vec3(19, 0, 10));
    auto caught = w.character(Vec3(19, -2, 10), true);
    auto playerBody = w.playerBody();
    auto tagOnly = w.em().createEntity();  // CharacterTag but no mass: not selected
    w.em().addComponent(tagOnly, CharacterTag{});
    auto other = w.em().createEntity();  // a body that is neither
    w.em().addComponent(other, PhysicsMass{2.0f, Vec3(3.0f)});
    for (auto e : {crowd, caught, playerBody})
        w.em().getComponent<PhysicsMass>(e) = {0.5f, Vec3(2.0f)};

    sys.update();
    for (auto e : {crowd, caught, playerBody}) {
        EXPECT_EQ(w.em().getComponent<PhysicsMass>(e).inverseInertia, Vec3(0.0f));
        EXPECT_EQ(w.em().getComponent<PhysicsMass>(e).inverseMass, 0.5f);
    }
    EXPECT_FALSE(w.em().hasComponent<PhysicsMass>(tagOnly));
    EXPECT_EQ(w.em().getComponent<PhysicsMass>(other).inverseInertia, Vec3(3.0f));

    // A mass reset by anything else is locked again in the next frame.
    w.em().getComponent<PhysicsMass>(crowd).inverseInertia = Vec3(1.0f);
    sys.update();
    EXPECT_EQ(w.em().getComponent<PhysicsMass>(crowd).inverseInertia, Vec3(0.0f));
}

}  // namespace
}  // namespace game
