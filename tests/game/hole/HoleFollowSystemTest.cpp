// The swallow trigger: which events swallow, once only, and when the falling-body box
// takes over. Events come from a real Bullet step.
#include <gtest/gtest.h>

#include "game/crowd/Components.h"
#include "game/hole/HoleFollowSystem.h"
#include "platform/ecs/Components.h"
#include "platform/engine/Time.h"
#include "platform/physics/EntityPhysicsSystems.h"

namespace {

using namespace pg::physics;
using game::CharacterTag;
using game::SwallowTriggerJob;
using pg::Vec3;
using pg::ecs::Entity;

// Records, in the simulation group after the swallow trigger, the collider a character
// has before the end-of-group playback.
struct ColliderProbe : pg::ecs::SystemBase {
    // Must be set before the first frame, or the probe has no character to look at.
    Entity watched;
    PhysicsCollider seen;
    void onUpdate() override {
        // Copies the collider, because the component itself is replaced later in the same frame.
        // An entity without a collider leaves the last copy as it is.
        if (auto* c = entityManager().tryGetComponent<PhysicsCollider>(watched)) seen = *c;
    }
};

// Serves two kinds of test. Some build the job by hand and feed it made-up events, which checks
// the rules without physics. The other creates the real systems and runs whole frames, which
// checks when the effects appear.
class HoleFollowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { pg::Time::reset(); }
    void TearDown() override { pg::Time::reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pg::Time::beginFrame(1.0f / 60.0f);
            world.update();
        }
    }
    Entity hole(Vec3 at) {
        Entity e = em.createEntity();
        em.addComponent(e, pg::ecs::Translation{at});
        em.addComponent(e, pg::ecs::Rotation{});
        em.addComponent(e, game::HoleTag{});
        CylinderGeometry g;
        g.radius = 0.5f;
        g.height = 1.0f;
        PhysicsMaterial m;
        m.response = CollisionResponse::RaiseTriggerEvents;
        // Hole and crowd filters match in both directions: 0x40 is part of the character's 0x50,
        // and 0x10 is what the character looks for. Both halves are needed for the pair to meet.
        em.addComponent(e, PhysicsCollider::createCylinder(g, CollisionFilter{0x10, 0x40, 0}, m));
        em.addComponent(e, PhysicsVelocity{});
        em.addComponent(e, PhysicsMass{0.0f, Vec3(0.0f)});
        return e;
    }
    Entity character(Vec3 at) {
        Entity e = em.createEntity();
        em.addComponent(e, pg::ecs::Translation{at});
        em.addComponent(e, pg::ecs::Rotation{});
        em.addComponent(e, CharacterTag{});
        BoxGeometry box;
        box.size = Vec3(0.1f, 0.25f, 0.25f);
        PhysicsMaterial m;
        m.friction = 0.0f;
        em.addComponent(e, PhysicsCollider::createBox(box, CollisionFilter{0x50, 0x10, 0}, m));
        em.addComponent(e, PhysicsVelocity{});
        em.addComponent(e, PhysicsMass{1.0f, Vec3(0.0f)});
        // Starts at normal gravity; a swallow raises it to 7, which the tests use as a sign that
        // one took place.
        em.addComponent(e, PhysicsGravityFactor{1.0f});
        return e;
    }
    // Fills in the job by hand. The buffer is held by pointer, so it must outlive the job. Nothing
    // plays it back in these tests, so its size is the number of collider changes asked for, while
    // the characters keep their old colliders.
    SwallowTriggerJob job(pg::ecs::EntityCommandBuffer& ecb) {
        SwallowTriggerJob j;
        // Despite the field's name it looks up holes. An entity with PlayerBodyTag alone does not
        // count as one, which the event table below relies on.
        j.playerBodyTag = pg::ecs::ComponentLookup<game::HoleTag>(&em, true);
        j.physicsGravityFactor = pg::ecs::ComponentLookup<PhysicsGravityFactor>(&em, false);
        j.allCharacterTags = pg::ecs::ComponentLookup<CharacterTag>(&em, false);
        j.entityCommandBuffer = &ecb;
        return j;
    }

    pg::ecs::World world{"Default World"};
    pg::ecs::EntityManager& em = world.entityManager();
};

TEST_F(HoleFollowSystemTest, FallingBodyBoxIsExactlyTheSwallowedCollider) {
    PhysicsCollider c = SwallowTriggerJob::fallingBodyBox();
    EXPECT_EQ(c.type, ShapeType::Box);
    EXPECT_EQ(c.box.center, Vec3(0.0f));
    EXPECT_EQ(c.box.orientation, pg::identityQuat());
    EXPECT_EQ(c.box.size, Vec3(1, 2, 1));
    EXPECT_FLOAT_EQ(c.box.bevelRadius, 0.001f);
    // Shares no bits with the hole's 0x10 and 0x40, so a swallowed body no longer raises events
    // with a hole.
    EXPECT_EQ(c.filter, (CollisionFilter{0x8000, 0x800, 0}));
    EXPECT_FLOAT_EQ(c.material.friction, 0.5f);
    EXPECT_FLOAT_EQ(c.material.restitution, 0.0f);
    EXPECT_EQ(c.material.response, CollisionResponse::Collide);
}

TEST_F(HoleFollowSystemTest, EventRulesInBothOrders) {
    Entity h = hole(Vec3(0));
    Entity h2 = hole(Vec3(3, 0, 0));
    Entity a = character(Vec3(0));
    Entity b = character(Vec3(1, 0, 0));
    Entity caught = character(Vec3(2, 0, 0));
    // Marked as swallowed by hand, with its gravity left at 1, so a second swallow would show up
    // as a 7.
    em.getComponent<CharacterTag>(caught).isOk = true;
    Entity playerBody = em.createEntity();
    em.addComponent(playerBody, game::PlayerBodyTag{});
    // A handle to an entity that no longer exists, as an event may name one that was destroyed
    // after the step.
    Entity gone = em.createEntity();
    em.destroyEntity(gone);

    struct Case {
        const char* name;
        Entity first, second;
        bool swallowsA, swallowsB;
    };
    // A swallow needs one hole and one character not yet swallowed, in either order. Every other
    // pairing must leave the flags, the gravity and the buffer untouched.
    const Case cases[] = {
        {"hole, character", h, a, true, false},
        {"character, hole", b, h, false, true},
        {"hole, playerBody", h, playerBody, false, false},
        {"playerBody, hole", playerBody, h, false, false},
        {"character, character", a, b, false, false},
        {"character, swallowed character", a, caught, false, false},
        {"hole, hole", h, h2, false, false},
        {"hole, destroyed entity", h, gone, false, false},
        {"hole, swallowed character", h, caught, false, false},
    };
    for (const Case& c : cases) {
        // The two free characters are put back before each case, since an earlier swallow would
        // make them ineligible. The caught one keeps its flag on purpose.
        for (Entity e : {a, b}) {
            em.getComponent<CharacterTag>(e).isOk = false;
            em.getComponent<PhysicsGravityFactor>(e).value = 1.0f;
        }
        // A new buffer for each case, so its size counts the commands of that case alone.
        pg::ecs::EntityCommandBuffer ecb;
        auto j = job(ecb);
        j.execute(TriggerEvent{c.first, c.second});
        EXPECT_EQ(em.getComponent<CharacterTag>(a).isOk, c.swallowsA) << c.name;
        EXPECT_EQ(em.getComponent<CharacterTag>(b).isOk, c.swallowsB) << c.name;
        EXPECT_EQ(ecb.size(), (c.swallowsA || c.swallowsB) ? 1u : 0u) << c.name;
        EXPECT_FLOAT_EQ(em.getComponent<PhysicsGravityFactor>(a).value, c.swallowsA ? 7.0f : 1.0f)
            << c.name;
        EXPECT_FLOAT_EQ(em.getComponent<PhysicsGravityFactor>(caught).value, 1.0f) << c.name;
    }
}

TEST_F(HoleFollowSystemTest, CharacterNamedTwiceInOneStepIsSwallowedOnce) {
    Entity h = hole(Vec3(0));
    Entity c = character(Vec3(0.1f, 0, 0));
    pg::ecs::EntityCommandBuffer ecb;
    auto j = job(ecb);
    j.execute(TriggerEvent{h, c});
    // The first event writes the flag straight into the component, while the collider change waits
    // in the buffer. That lets the second event of the same step see the flag and skip; a deferred
    // flag would let both through and record two commands.
    j.execute(TriggerEvent{c, h});
    EXPECT_TRUE(em.getComponent<CharacterTag>(c).isOk);
    EXPECT_EQ(ecb.size(), 1u);
}

TEST_F(HoleFollowSystemTest, RealStepSwallowsOnceAndTheBoxTakesOverAtTheEndOfTheGroup) {
    world.getOrCreateSystem<BuildPhysicsWorld>();
    auto& step = world.getOrCreateSystem<StepPhysicsWorld>();
    world.getOrCreateSystem<ExportPhysicsWorld>();
    world.getOrCreateSystem<game::HoleFollowSystem>();
    auto& probe = world.getOrCreateSystem<ColliderProbe>();

    // Two holes over one character: two events name it in the same step.
    hole(Vec3(0));
    hole(Vec3(0.3f, 0, 0));
    // The character is 0.15 from both hole centres, well within their radius of 0.5, while the
    // other one at x = 4 is out of reach.
    Entity c = character(Vec3(0.15f, 0, 0));
    Entity away = character(Vec3(4, 0, 0));
    probe.watched = c;
    // A copy taken before the first frame, because the component is overwritten at the end of that
    // frame.
    const PhysicsCollider original = em.getComponent<PhysicsCollider>(c);

    frames(1);
    std::size_t naming = 0;
    // Either side of an event may hold the character, so both are checked.
    for (const auto& ev : step.triggerEvents()) naming += (ev.entityA == c || ev.entityB == c);
    EXPECT_EQ(naming, 2u);
    EXPECT_TRUE(em.getComponent<CharacterTag>(c).isOk);
    EXPECT_FLOAT_EQ(em.getComponent<PhysicsGravityFactor>(c).value, 7.0f);
    EXPECT_EQ(probe.seen, original);  // still the crowd box inside the group
    // After the frame the playback has happened and the falling box is in place. Swapping it
    // inside the group would change the collider under systems that still run in the same frame.
    EXPECT_EQ(em.getComponent<PhysicsCollider>(c), SwallowTriggerJob::fallingBodyBox());
    EXPECT_FALSE(em.getComponent<CharacterTag>(away).isOk);

    // From the next step it meets nothing the hole looks for, and falls seven times as hard.
    frames(1);
    // The new box's filter no longer matches the holes, although the body is still close to them.
    for (const auto& ev : step.triggerEvents()) EXPECT_FALSE(ev.entityA == c || ev.entityB == c);
    // Frame 1 fell under gravity 1, frame 2 under 7.
    EXPECT_NEAR(em.getComponent<PhysicsVelocity>(c).linear.y, -9.81f * (1.0f + 7.0f) / 60.0f,
                0.01f);
}

}  // namespace
