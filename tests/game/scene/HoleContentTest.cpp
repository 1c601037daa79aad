// The hole's scene content in the whole "GameScene": who follows whom, the entities the
// templates give, a character swallowed end to end, and the level-complete trigger.
#include <gtest/gtest.h>

#include <memory>

#include "game/crowd/Components.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelComplete.h"
#include "game/hole/Follower.h"
#include "game/hole/HoleFollowSystem.h"
#include "game/scene/Tuning.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

namespace {

using game::GameManager;
using pg::Vec3;

// Starts the complete game on an in-memory store, taps past the start screen and looks up the
// objects the tests share. The tests therefore begin with play already under way.
class HoleContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The store is opened before the harness is built, and TearDown closes it only after the
        // harness is gone, so the game has an open store for its whole life.
        pg::PlayerPrefs::openInMemory();
        harness = std::make_unique<testing_support::GameHarness>();
        // One frame runs before the tap so that the start screen is there to receive it, and
        // another afterwards so that the tap takes effect.
        harness->frame();
        harness->input.tap({270.0f, 820.0f});  // past the start screen
        harness->frame();
        gm = activeManager();
        ASSERT_NE(gm, nullptr);
        follower = harness->scene().findWithTag("holeslider");
        ASSERT_NE(follower, nullptr);
        // The ball is reached through the follower's own link, so the tests use the very object it
        // chases.
        ball = follower->getComponent<game::Follower>()->Player;
        ASSERT_NE(ball, nullptr);
    }
    void TearDown() override {
        harness.reset();
        pg::PlayerPrefs::close();
    }
    pg::ecs::EntityManager& em() {
        return pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
    }
    // Returns the null entity unless exactly one entity matches, so a duplicated hole fails the
    // callers just as a missing one does.
    pg::ecs::Entity holeEntity() {
        std::vector<pg::ecs::Entity> out;
        em().createQuery<game::HoleTag, pg::physics::PhysicsCollider>().toEntityArray(out);
        return out.size() == 1 ? out[0] : pg::ecs::Entity{};
    }

    // Owns the running game. The raw pointers below refer to objects in its scene and must not be
    // used after the reset in TearDown.
    std::unique_ptr<testing_support::GameHarness> harness;
    GameManager* gm = nullptr;
    pg::GameObject* follower = nullptr;
    pg::GameObject* ball = nullptr;
};

TEST_F(HoleContentTest, TemplatesGiveTheBallThePlayerBodyAndTheHole) {
    EXPECT_EQ(ball->name(), "Ball");
    EXPECT_FALSE(ball->isTemplate());
    EXPECT_EQ(gm->links().holeMask->tag(), "PlayerMask");
    EXPECT_NE(gm->links().holeForObjects, nullptr);
    EXPECT_NEAR(ball->transform().position().y, 0.0f, 1e-5f);

    pg::ecs::Entity hole = holeEntity();
    ASSERT_FALSE(hole.isNull());
    const auto& c = em().getComponent<pg::physics::PhysicsCollider>(hole);
    EXPECT_EQ(c.type, pg::physics::ShapeType::Cylinder);
    EXPECT_EQ(c.material.response, pg::physics::CollisionResponse::RaiseTriggerEvents);
    // It meets the crowd's box (belongs to 0x50, collides with 0x10).
    EXPECT_NE(c.filter.belongsTo & 0x10u, 0u);
    // Filters have to agree in both directions, so both masks are tested. 0x50 is 0x40 and 0x10
    // together, and sharing either bit is enough.
    EXPECT_NE(c.filter.collidesWith & 0x50u, 0u);
    // Zero inverse mass means infinite mass: forces and contacts cannot push the hole, which moves
    // only where the game puts it.
    EXPECT_FLOAT_EQ(em().getComponent<pg::physics::PhysicsMass>(hole).inverseMass, 0.0f);
    auto chefs = em().createQuery<game::PlayerBodyTag, pg::ecs::Translation>();
    EXPECT_EQ(chefs.calculateEntityCount(), 1);
    EXPECT_EQ(harness->scene().findByName("Hole(Clone)"), nullptr);  // converted, then gone
}

TEST_F(HoleContentTest, HoleTrailsTheBallAndEverythingFollowsTheFollower) {
    // Four seconds at 60 frames per second let the distance to the ball settle before it is
    // measured.
    harness->frames(240);
    const Vec3 b = ball->transform().position();
    const Vec3 f = follower->transform().position();
    EXPECT_NEAR(b.x, 19.12f, 1e-4f);
    EXPECT_GT(b.z, 5.0f);
    // Steady chase: the follower's speed equals the ball's at d = 0.1 + 0.7 v / (speed value
    // x pace), here read after the follower's own move of this frame (about v / 60).
    const float pace = follower->getComponent<game::Follower>()->pace;
    // Solves v = speed * (d - 0.1) / 0.7 for d, then takes off the v / 60 the follower has already
    // covered in this frame.
    const float expected = 0.1f + 0.7f * game::tuning::kBallSpeed / (gm->speedValue() * pace) -
                           game::tuning::kBallSpeed / 60.0f;
    EXPECT_NEAR(glm::distance(b, f), expected, 0.04f);
    // The hole entity matches the follower within 1e-4, so it is placed after the follower's move
    // in the same frame, unlike the mask checked below. Height is not compared.
    const Vec3 hole = em().getComponent<pg::ecs::Translation>(holeEntity()).value;
    EXPECT_NEAR(hole.x, f.x, 1e-4f);
    EXPECT_NEAR(hole.z, f.z, 1e-4f);
    // The game manager moves the mask before the follower's step: one frame behind.
    EXPECT_NEAR(glm::distance(gm->links().holeMask->transform().position(), f),
                game::tuning::kBallSpeed / 60.0f, 0.01f);
    EXPECT_EQ(gm->links().holeForObjects->transform().position(),
              gm->links().holeMask->transform().position());
}

TEST_F(HoleContentTest, CharacterInThePathIsSwallowedAndFalls) {
    // A character the crowd template would make, just ahead of the hole.
    const Vec3 at = follower->transform().position() + Vec3(0.0f, 0.0f, 1.5f);
    // The entity is assembled by hand so that its start is known: on the hole's line, 1.5 units
    // further along z.
    pg::ecs::Entity c = em().createEntity();
    em().addComponent(c, pg::ecs::Translation{at});
    em().addComponent(c, pg::ecs::Rotation{});
    em().addComponent(c, game::CharacterTag{});
    em().addComponent(c, game::EntityMovementData{320.0f, 80.0f, false});
    pg::physics::BoxGeometry box;
    box.size = Vec3(0.1f, 0.25f, 0.25f);
    pg::physics::PhysicsMaterial m;
    m.friction = 0.0f;
    // The same filter bits the first test checks against the hole, without which the two would
    // never meet.
    em().addComponent(c, pg::physics::PhysicsCollider::createBox(
                             box, pg::physics::CollisionFilter{0x50, 0x10, 0}, m));
    em().addComponent(c, pg::physics::PhysicsVelocity{});
    em().addComponent(c, pg::physics::PhysicsMass{1.0f, Vec3(0.0f)});
    em().addComponent(c, pg::physics::PhysicsGravityFactor{1.0f});
    int frames = 0;
    // The cap of 120 frames ends the loop if the character is never swallowed; the assertion after
    // it then reports that case.
    while (!em().getComponent<game::CharacterTag>(c).isOk && frames < 120) {
        harness->frame();
        ++frames;
    }
    ASSERT_TRUE(em().getComponent<game::CharacterTag>(c).isOk);
    EXPECT_LT(frames, 60);
    // Being swallowed also exchanges the collider: the box given above must have been replaced by
    // the one for falling bodies.
    EXPECT_EQ(em().getComponent<pg::physics::PhysicsCollider>(c),
              game::SwallowTriggerJob::fallingBodyBox());
    // The flag alone does not prove a fall, so half a second later the height itself is checked.
    harness->frames(30);
    EXPECT_LT(em().getComponent<pg::ecs::Translation>(c).value.y, -3.0f);
}

TEST_F(HoleContentTest, MaskReachingTheEndOfTheStreetCompletesTheLevel) {
    auto* trigger = harness->scene().findByName("LevelCompleteTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_GT(trigger->transform().position().z,
              harness->scene().findWithTag("End")->transform().position().z);
    gm->stopAllCoroutines();  // hold the size: only the trigger may end the level
    runOf(gm).holeSize = 1.0f;
    const Vec3 near(19.12f, 0.0f, trigger->transform().position().z - 1.0f);
    // The follower starts 1 unit short of the trigger and the ball 0.3 beyond it (-1 + 1.3).
    // Chasing the ball carries the follower forward, and the mask comes after it, so the trigger
    // is reached by ordinary movement within the 20 frames.
    ball->transform().setPosition(near + Vec3(0, 0, 1.3f));
    follower->transform().setPosition(near);
    harness->frames(20);
    // Checks both ends of the chain: the trigger has fired, and the game manager's run has begun
    // to end.
    EXPECT_TRUE(trigger->getComponent<game::LevelComplete>()->fired());
    EXPECT_TRUE(runOf(gm).ending);
}

}  // namespace
