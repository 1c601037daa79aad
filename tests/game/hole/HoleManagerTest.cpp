// The ground with a hole for ordinary bodies, built by the game's own hole content over a
// real Bullet world.
#include <gtest/gtest.h>

#include <memory>

#include "game/hole/HoleManager.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using pg::Vec2;
using pg::Vec3;

// Checks how a moving, growing hole hands bodies over between two ground colliders: the plain one
// and a generated mesh with the opening in it. The fixture builds the hole content, places the
// hole and then advances the world by hand, so a change to the hole's transform takes effect only
// at the next step. The tests read the outcome from ignore-collision pairs, resting heights, the
// rebuild count and the ownership of the generated mesh.
class HoleManagerTest : public ::testing::Test {
  protected:
    // The content is built before the lookups and the starts run before the hole is placed. The
    // closing step lets the manager take up that placement, so each test begins with a mesh
    // already built for size 1 at z 20.
    void SetUp() override {
        game::SceneContext ctx{scene};
        game::buildHoleContent(ctx);
        holeForObj = scene.findByName("HoleForObj");
        ASSERT_NE(holeForObj, nullptr);
        manager = holeForObj->getComponent<game::HoleManager>();
        ground = scene.findByName("GroundCollider")->getComponent<pg::Collider>();
        holed = manager->generatedMeshCollider;
        scene.runStarts();
        placeHole(Vec3(19.12f, 0.0f, 20.0f), 1.0f);
        steps(1);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            // The scripts' fixed update runs before the physics step, so the bodies are simulated
            // against the hole as it was just placed. At 0.02 s a step, 60 steps are 1.2 s.
            scene.runFixedUpdate();
            world.step(0.02f);
        }
    }
    void placeHole(Vec3 at, float size) {
        holeForObj->transform().setPosition(at);
        holeForObj->transform().setLocalScale(Vec3(size));
    }
    // A 0.2 box centred on its position: resting on ground at y 0 it reads y 0.1, the height the
    // tests look for.
    pg::GameObject* crate(Vec3 at, const char* tag = nullptr) {
        auto* c = scene.createObject("Crate");
        if (tag) c->setTag(tag);
        c->transform().setPosition(at);
        c->addComponent<pg::BoxCollider>()->size = Vec3(0.2f);
        c->addComponent<pg::Rigidbody>();
        return c;
    }

    pg::Scene scene{"HoleManagerTest"};
    // Installed into `scene`, which must therefore stay declared above it.
    pg::PhysicsWorld& world = pg::PhysicsWorld::install(scene);
    pg::GameObject* holeForObj = nullptr;
    game::HoleManager* manager = nullptr;
    pg::Collider* ground = nullptr;
    pg::MeshCollider* holed = nullptr;
};

TEST_F(HoleManagerTest, BodyOverTheOpeningFallsAndOneBesideItRestsThenGroundTakesOver) {
    pg::GameObject* over = crate(Vec3(19.12f, 0.4f, 20.0f));
    // The box spans 0.52 to 0.72 from the hole's centre in x, past the opening's rim but still
    // within the volume that switches grounds.
    pg::GameObject* beside = crate(Vec3(19.12f + 0.62f, 0.4f, 20.0f));  // in the volume
    pg::GameObject* far = crate(Vec3(25.0f, 0.4f, 20.0f));
    steps(60);
    EXPECT_LT(over->transform().position().y, -1.0f);
    EXPECT_NEAR(beside->transform().position().y, 0.1f, 0.02f);
    EXPECT_NEAR(far->transform().position().y, 0.1f, 0.02f);
    auto* bc = beside->getComponent<pg::Collider>();
    // With the plain ground ignored, the height of 0.1 above can only come from the generated
    // mesh.
    EXPECT_TRUE(pg::Physics::getIgnoreCollision(*bc, *ground));

    // The hole moves on: the crate leaves the volume and stands on the plain ground again.
    placeHole(Vec3(19.12f, 0.0f, 30.0f), 1.0f);
    steps(30);
    EXPECT_FALSE(pg::Physics::getIgnoreCollision(*bc, *ground));
    // The pair of flags has swapped: outside the volume the plain ground carries the crate and the
    // holed mesh is ignored.
    EXPECT_TRUE(pg::Physics::getIgnoreCollision(*bc, *holed));
    EXPECT_NEAR(beside->transform().position().y, 0.1f, 0.02f);
    EXPECT_FALSE(pg::Physics::getIgnoreCollision(*far->getComponent<pg::Collider>(), *ground));
}

TEST_F(HoleManagerTest, GrowingHoleStillReportsTheExitOfABodyLeavingIt) {
    pg::GameObject* beside = crate(Vec3(19.12f + 0.62f, 0.1f, 20.0f));
    auto* bc = beside->getComponent<pg::Collider>();
    steps(5);
    ASSERT_TRUE(pg::Physics::getIgnoreCollision(*bc, *ground));
    // The volume is rebuilt at every step while the size animates, and moves off.
    for (int i = 0; i < 40; ++i) {
        // Over 40 steps z goes from 20 to 23.9, while the size cycles through 1.00 to 1.04, so
        // both position and scale keep changing as the crate leaves.
        placeHole(Vec3(19.12f, 0.0f, 20.0f + 0.1f * static_cast<float>(i)),
                  1.0f + 0.01f * static_cast<float>(i % 5));
        steps(1);
    }
    EXPECT_FALSE(pg::Physics::getIgnoreCollision(*bc, *ground));
    EXPECT_NEAR(beside->transform().position().y, 0.1f, 0.02f);
}

TEST_F(HoleManagerTest, RebuildsOnlyWhenTheHoleMovedOrGrew) {
    const int before = manager->rebuildCount();
    steps(5);
    EXPECT_EQ(manager->rebuildCount(), before);
    placeHole(Vec3(19.12f, 0.0f, 21.0f), 1.0f);
    // Three steps after one move must add one rebuild, not three.
    steps(3);
    EXPECT_EQ(manager->rebuildCount(), before + 1);
    // Only the scale changes here, which must be enough to cause a rebuild by itself.
    holeForObj->transform().setLocalScale(Vec3(1.2f));
    steps(1);
    EXPECT_EQ(manager->rebuildCount(), before + 2);
}

TEST_F(HoleManagerTest, HoleOutlineIsPlacedAndScaledInTheGroundsPlane) {
    placeHole(Vec3(18.0f, 0.0f, 40.0f), 2.0f);
    steps(1);
    auto* ground2D = manager->groundOutline2D;
    // The set-up has already cut a hole once, so a count of 2 also shows that a rebuild replaces
    // path 1 instead of adding another.
    ASSERT_EQ(ground2D->pathCount(), 2);
    const auto& hole = ground2D->getPath(1);
    const auto& outline = manager->groundOutline->getPath(0);
    ASSERT_EQ(hole.size(), outline.size());
    for (std::size_t i = 0; i < hole.size(); ++i) {
        // The outline's y maps to world z. An outline point (0.5, 0) would land at (19, 40) for
        // this position and size.
        EXPECT_NEAR(hole[i].x, 18.0f + 2.0f * outline[i].x, 1e-4f);
        EXPECT_NEAR(hole[i].y, 40.0f + 2.0f * outline[i].y, 1e-4f);
    }
    // Path 0, the ground, is the scene's.
    EXPECT_EQ(ground2D->getPath(0).size(), 4u);
}

TEST_F(HoleManagerTest, OneGeneratedMeshAliveAfterTwoRebuilds) {
    // Weak pointers watch the meshes without keeping them alive or adding to the use count checked
    // at the end.
    std::weak_ptr<pg::Mesh> first = manager->generatedMesh;
    placeHole(Vec3(19.12f, 0.0f, 22.0f), 1.0f);
    steps(1);
    std::weak_ptr<pg::Mesh> second = manager->generatedMesh;
    placeHole(Vec3(19.12f, 0.0f, 23.0f), 1.0f);
    steps(1);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(holed->sharedMesh, manager->generatedMesh);
    EXPECT_EQ(manager->generatedMesh.use_count(), 2);  // the manager and its collider
}

TEST_F(HoleManagerTest, EnemiEnteringLosesItsConstraintsForGood) {
    pg::GameObject* enemi = crate(Vec3(19.12f + 0.62f, 0.1f, 20.0f), "Enemi");
    auto* rb = enemi->getComponent<pg::Rigidbody>();
    // Both crates start frozen on opposite sides of the hole, so the tag is what tells them apart.
    rb->constraints = pg::RigidbodyConstraints::FreezeAll;
    pg::GameObject* other = crate(Vec3(19.12f - 0.62f, 0.1f, 20.0f));
    other->getComponent<pg::Rigidbody>()->constraints = pg::RigidbodyConstraints::FreezeAll;
    steps(2);
    EXPECT_EQ(rb->constraints, pg::RigidbodyConstraints::None);
    EXPECT_EQ(other->getComponent<pg::Rigidbody>()->constraints,
              pg::RigidbodyConstraints::FreezeAll);
    // Moving the hole away makes the body leave the volume, and the exit must not put the old
    // constraints back.
    placeHole(Vec3(19.12f, 0.0f, 40.0f), 1.0f);
    steps(5);
    EXPECT_EQ(rb->constraints, pg::RigidbodyConstraints::None);
}

}  // namespace
