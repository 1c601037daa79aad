// The crowd systems with the entity physics module on real Bullet, in the simulation-group
// order of the game, inside a scene holding the game's flow and crowd content. The hole is
// stood in for by doing to a character what the swallow trigger does.
#include <gtest/gtest.h>

#include <memory>

#include "game/crowd/Components.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "game/scene/SceneContext.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Entity;
using pg::ecs::Translation;
namespace phys = pg::physics;

class CrowdPipelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pg::PlayerPrefs::openInMemory();
        // The game's own systems in the game's own order.
        harness = std::make_unique<testing_support::GameHarness>([](pg::Scene& s) {
            SceneContext ctx = contextForStoredLevel(s);
            buildCameraAndLight(ctx);
            buildFlowContent(ctx);
            buildCrowdContent(ctx);
        });
        harness->frame();
        gm = activeManager();
        ASSERT_NE(gm, nullptr);
        auto& em = entityManager();
        Entity playerBody = em.createEntity();
        em.addComponent(playerBody, Translation{Vec3(19.12f, 0.0f, -5.0f)});
        em.addComponent(playerBody, PlayerBodyTag{});
        em.createQuery<CharacterTag, Translation>().toEntityArray(crowd);
        ASSERT_EQ(static_cast<int>(crowd.size()), runOf(gm).totalCharacters);
    }
    void TearDown() override {
        harness.reset();
        pg::PlayerPrefs::close();
    }
    static pg::ecs::EntityManager& entityManager() {
        return pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
    }
    // What the swallow trigger does to a character it catches.
    void swallow(Entity e) {
        auto& em = entityManager();
        em.getComponent<CharacterTag>(e).isOk = true;
        phys::BoxGeometry g;
        g.size = Vec3(1, 2, 1);
        g.bevelRadius = 0.001f;
        em.setComponent(e, phys::PhysicsCollider::createBox(g, {0x8000u, 0x800u, 0}));
        em.getComponent<phys::PhysicsGravityFactor>(e).value = 7.0f;
    }
    Vec3 at(Entity e) { return entityManager().getComponent<Translation>(e).value; }

    std::unique_ptr<testing_support::GameHarness> harness;
    GameManager* gm = nullptr;
    std::vector<Entity> crowd;
};

TEST_F(CrowdPipelineTest, TheCrowdWalksOnTheGroundAndFiguresFollow) {
    const std::size_t k = 40;
    const Vec3 start = at(crowd[k]);
    harness->frames(61);
    const Vec3 now = at(crowd[k]);
    EXPECT_NEAR(now.y, 0.0f, 0.01f);
    EXPECT_NEAR(now.x, start.x, 0.01f);
    EXPECT_NEAR(now.z, start.z - 1.0f, 0.05f);  // 1 unit per second towards the player
    pg::GameObject* figure = FigureManager::figures[k].get();
    ASSERT_NE(figure, nullptr);
    EXPECT_LT(glm::distance(figure->transform().position(), now), 0.05f);
    EXPECT_TRUE(FigureManager::animators[k]->isPlaying("runningAnimation"));
}

TEST_F(CrowdPipelineTest, ACaughtCharacterFallsIsScoredOnceAndItsFigureGoes) {
    harness->frames(2);
    const std::size_t k = 100;
    const int score = runOf(gm).score;
    swallow(crowd[k]);
    int framesToRemoval = 0;
    while (FigureManager::figures[k].alive() && framesToRemoval < 120) {
        harness->frame();
        ++framesToRemoval;
    }
    EXPECT_FALSE(FigureManager::figures[k].alive());
    EXPECT_LT(framesToRemoval, 40);  // seven times gravity: about a third of a second
    EXPECT_LT(at(crowd[k]).y, -3.0f);
    harness->frames(30);
    EXPECT_EQ(runOf(gm).swallowed, 1);
    EXPECT_EQ(runOf(gm).score, score + runOf(gm).level + 1);
    // Its neighbours are untouched.
    EXPECT_TRUE(FigureManager::figures[k - 1].alive());
    EXPECT_TRUE(FigureManager::figures[k + 1].alive());
}

TEST_F(CrowdPipelineTest, AHitFromTheSideMovesButDoesNotTurnACharacter) {
    harness->frames(2);
    auto& em = entityManager();
    const Entity target = crowd[60];
    const Vec3 p = at(target);
    // A heavy block on the crowd's layer, flying in sideways and off-centre.
    Entity ram = em.createEntity();
    em.addComponent(ram, Translation{p + Vec3(-0.6f, 0.06f, 0.08f)});
    em.addComponent(ram, pg::ecs::Rotation{});
    phys::BoxGeometry g;
    g.size = Vec3(0.2f);
    em.addComponent(ram, phys::PhysicsCollider::createBox(g, {0x10u, 0x10u, 0}));
    em.addComponent(ram, phys::PhysicsVelocity{Vec3(12.0f, 0, 0), Vec3(0)});
    em.addComponent(ram, phys::PhysicsMass{0.2f, Vec3(1.0f)});
    em.addComponent(ram, phys::PhysicsGravityFactor{0.0f});
    float maxAngle = 0.0f;
    for (int i = 0; i < 20; ++i) {
        harness->frame();
        maxAngle = std::max(
            maxAngle,
            pg::angleDegrees(em.getComponent<pg::ecs::Rotation>(target).value, pg::identityQuat()));
    }
    EXPECT_LT(em.getComponent<phys::PhysicsVelocity>(ram).linear.x, 11.0f);  // it did hit
    EXPECT_LT(maxAngle, 0.5f);
    EXPECT_EQ(em.getComponent<phys::PhysicsMass>(target).inverseInertia, Vec3(0.0f));
}

}  // namespace
}  // namespace game
