// The entity physics module on real Bullet: build, step and export, trigger events,
// collision filters, and shape replacement.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ecs/Components.h"
#include "platform/ecs/Conversion.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/EntityPhysicsSystems.h"
#include "platform/physics/PhysicsAuthoring.h"

namespace {

using namespace pg::physics;
using pg::Vec3;
using pg::ecs::Entity;
using pg::ecs::Translation;

// gtest builds this fixture anew for each test, so entities and bodies start empty. The world must
// stay the first member: the references below it are taken from it while the fixture is being
// built. A test sets up entities, calls frames(), and then reads components or the stepper's
// events.
class EntityPhysicsTest : public ::testing::Test {
  protected:
    pg::ecs::World world{"Physics Test World"};
    pg::ecs::EntityManager& em = world.entityManager();
    BuildPhysicsWorld& build = world.getOrCreateSystem<BuildPhysicsWorld>();
    StepPhysicsWorld& stepper = world.getOrCreateSystem<StepPhysicsWorld>();
    ExportPhysicsWorld& exporter = world.getOrCreateSystem<ExportPhysicsWorld>();

    // Time is shared by all tests in the process. One of them sets the time scale to 0, which
    // would stop the bodies in the next test without this reset.
    void SetUp() override { pg::Time::reset(); }
    void TearDown() override { pg::Time::reset(); }

    // Time moves first, because the systems run by update() step by the frame's length. At the
    // default length, 120 frames are two seconds.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            pg::Time::beginFrame(dt);
            world.update();
        }
    }

    static PhysicsCollider box(Vec3 size, CollisionFilter f = {}, PhysicsMaterial m = {}) {
        BoxGeometry g;
        g.size = size;
        return PhysicsCollider::createBox(g, f, m);
    }
    static PhysicsCollider cylinder(float radius, float height, CollisionFilter f,
                                    PhysicsMaterial m) {
        CylinderGeometry g;
        g.radius = radius;
        g.height = height;
        return PhysicsCollider::createCylinder(g, f, m);
    }
    // An inverse mass of 0 makes a body that forces can't move, and its inverse inertia is then
    // set to 0 too; otherwise it is 1 on each axis, whatever the shape.
    Entity body(Vec3 at, const PhysicsCollider& c, float inverseMass = 1.0f) {
        Entity e = em.createEntity();
        em.addComponent(e, Translation{at});
        em.addComponent(e, pg::ecs::Rotation{});
        em.addComponent(e, c);
        em.addComponent(e, PhysicsVelocity{});
        em.addComponent(e, PhysicsMass{inverseMass, Vec3(inverseMass > 0 ? 1.0f : 0.0f)});
        return e;
    }
    Entity trigger(Vec3 at, CollisionFilter f) {
        PhysicsMaterial m;
        m.response = CollisionResponse::RaiseTriggerEvents;
        return body(at, cylinder(0.5f, 1.0f, f, m), 0.0f);
    }
    // The tests don't rely on which of the two comes first in an event, so both orders count.
    bool hasEvent(Entity a, Entity b) const {
        const auto& ev = stepper.triggerEvents();
        return std::any_of(ev.begin(), ev.end(), [&](const TriggerEvent& t) {
            return (t.entityA == a && t.entityB == b) || (t.entityA == b && t.entityB == a);
        });
    }
};

TEST_F(EntityPhysicsTest, GravityFactorScalesTheFallAndVelocityIsExported) {
    Entity plain = body(Vec3(0, 10, 0), box(Vec3(1)));
    Entity heavy = body(Vec3(5, 10, 0), box(Vec3(1)));
    em.addComponent(heavy, PhysicsGravityFactor{7.0f});
    frames(1);
    const float dt = 1.0f / 60.0f;
    EXPECT_NEAR(em.getComponent<PhysicsVelocity>(plain).linear.y, -9.81f * dt, 1e-4f);
    EXPECT_NEAR(em.getComponent<PhysicsVelocity>(heavy).linear.y, -9.81f * 7.0f * dt, 1e-3f);
    // The new speed already moves the body in the same step: 9.81 * 7 / 3600 is about 0.0191, so
    // it ends near 9.9809. Moving with the old speed would leave it at 10.
    EXPECT_NEAR(em.getComponent<Translation>(heavy).value.y, 10.0f - 9.81f * 7.0f * dt * dt, 1e-4f);
    EXPECT_EQ(build.physicsWorld().bodyCount(), 2u);
}

TEST_F(EntityPhysicsTest, StaticAndKinematicBodiesStayWhereTheyAre) {
    // Without velocity and mass components the body is static.
    Entity fixed = em.createEntity();
    em.addComponent(fixed, Translation{Vec3(0, 1, 0)});
    em.addComponent(fixed, box(Vec3(1)));
    Entity kin = body(Vec3(3, 1, 0), box(Vec3(1)), 0.0f);
    // Ten frames of 1/60 s at 6 units a second make 1 unit along z.
    em.getComponent<PhysicsVelocity>(kin).linear = Vec3(0, 0, 6);
    frames(10);
    EXPECT_EQ(em.getComponent<Translation>(fixed).value, Vec3(0, 1, 0));
    // A kinematic body moves by its own velocity only, without gravity.
    EXPECT_NEAR(em.getComponent<Translation>(kin).value.z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(em.getComponent<Translation>(kin).value.y, 1.0f);
}

TEST_F(EntityPhysicsTest, DynamicBodyRestsOnAStaticOne) {
    Entity floor = em.createEntity();
    em.addComponent(floor, Translation{Vec3(0, -0.5f, 0)});
    em.addComponent(floor, box(Vec3(10, 1, 10)));
    Entity b = body(Vec3(0, 1, 0), box(Vec3(0.5f)));
    frames(120);
    // The floor's top is at -0.5 + 0.5 = 0, and the box's centre rests half its size above it.
    // With the floor 2 high, the top is at 0.5 and the centre at 0.75, so the sunken box has to be
    // pushed up.
    EXPECT_NEAR(em.getComponent<Translation>(b).value.y, 0.25f, 0.02f);
    // The floor grows taller under it: the box ends up on the new top.
    em.setComponent(floor, box(Vec3(10, 2, 10)));
    frames(120);
    EXPECT_NEAR(em.getComponent<Translation>(b).value.y, 0.75f, 0.02f);
}

TEST_F(EntityPhysicsTest, TriggerEventsFollowTheCollisionFilter) {
    // Hole and crowd match both ways, first mask against second: 0x50 & 0x40 and 0x10 & 0x10 both
    // leave a bit. Against other, 0x01 & 0x40 is 0, and against fallen, 0x8000 & 0x40 is 0, so
    // those two stay unreported although their boxes overlap the cylinder.
    const CollisionFilter hole{0x10, 0x40, 0};
    const CollisionFilter crowd{0x50, 0x10, 0};
    const CollisionFilter other{0x01, 0x01, 0};
    const CollisionFilter fallen{0x8000, 0x800, 0};
    Entity h = trigger(Vec3(0), hole);
    Entity inside = body(Vec3(0.2f, 0, 0), box(Vec3(0.1f, 0.25f, 0.25f), crowd));
    Entity outside = body(Vec3(2, 0, 0), box(Vec3(0.1f, 0.25f, 0.25f), crowd));
    Entity stranger = body(Vec3(0, 0, 0.2f), box(Vec3(0.2f), other));
    Entity caught = body(Vec3(-0.2f, 0, 0), box(Vec3(1, 2, 1), fallen));
    for (Entity e : {inside, outside, stranger, caught})
        em.addComponent(e, PhysicsGravityFactor{0.0f});
    frames(1);
    EXPECT_TRUE(hasEvent(h, inside));
    EXPECT_FALSE(hasEvent(h, outside));
    EXPECT_FALSE(hasEvent(h, stranger));
    EXPECT_FALSE(hasEvent(h, caught));
    // Reported again in every step while the overlap lasts, once per pair.
    frames(1);
    EXPECT_EQ(stepper.triggerEvents().size(), 1u);
    // Moved away: nothing in the next step.
    em.getComponent<Translation>(inside).value = Vec3(5, 0, 0);
    frames(1);
    EXPECT_TRUE(stepper.triggerEvents().empty());
}

// Two equal positive group numbers make a pair meet, two equal negative ones keep it apart, and
// the masks count in neither case.
TEST_F(EntityPhysicsTest, GroupIndexOverridesTheMasks) {
    CollisionFilter a{0x1, 0x0, 3};  // masks alone would never meet
    Entity h = trigger(Vec3(0), a);
    Entity e = body(Vec3(0.1f, 0, 0), box(Vec3(0.3f), a));
    em.addComponent(e, PhysicsGravityFactor{0.0f});
    frames(1);
    EXPECT_TRUE(hasEvent(h, e));

    CollisionFilter never{0xffffffffu, 0xffffffffu, -2};
    // Written in place through the reference, not with setComponent; the next frame must still
    // notice it.
    em.getComponent<PhysicsCollider>(h).filter = never;
    em.getComponent<PhysicsCollider>(e).filter = never;
    frames(1);
    EXPECT_FALSE(hasEvent(h, e));
}

TEST_F(EntityPhysicsTest, NoStepNoEventsWhileTimeStands) {
    CollisionFilter f;
    Entity h = trigger(Vec3(0), f);
    Entity e = body(Vec3(0.1f, 0, 0), box(Vec3(0.3f), f));
    frames(1);
    EXPECT_TRUE(hasEvent(h, e));
    // With a scale of 0 the step is left out, and the last step's events must be cleared, not
    // shown again. The position is read after the first frame, in which gravity has already moved
    // the box a little.
    pg::Time::setTimeScale(0.0f);
    Vec3 before = em.getComponent<Translation>(e).value;
    frames(3);
    EXPECT_TRUE(stepper.triggerEvents().empty());
    EXPECT_EQ(em.getComponent<Translation>(e).value, before);
}

TEST_F(EntityPhysicsTest, ReplacedColliderTakesEffectAtTheNextBuildAndIsReleased) {
    PhysicsMaterial trig;
    trig.response = CollisionResponse::RaiseTriggerEvents;
    CollisionFilter f;
    // The box's near side is at 0.4 - 0.05 = 0.35: out of reach for radius 0.1, within reach for
    // 0.5.
    Entity h = body(Vec3(0), cylinder(0.1f, 1.0f, f, trig), 0.0f);
    Entity e = body(Vec3(0.4f, 0, 0), box(Vec3(0.1f), f));
    em.addComponent(e, PhysicsGravityFactor{0.0f});
    frames(1);
    EXPECT_FALSE(hasEvent(h, e));
    // Counts shapes made so far, unlike liveShapeCount(), so a needless rebuild shows even if the
    // old shape was freed.
    const std::size_t made = build.physicsWorld().shapesCreated();

    // The same value again makes no new shape.
    em.setComponent(h, cylinder(0.1f, 1.0f, f, trig));
    frames(1);
    EXPECT_EQ(build.physicsWorld().shapesCreated(), made);

    // A wider cylinder reaches the box from the next step on.
    em.setComponent(h, cylinder(0.5f, 1.0f, f, trig));
    frames(1);
    EXPECT_TRUE(hasEvent(h, e));
    EXPECT_EQ(build.physicsWorld().shapesCreated(), made + 1);
    // Narrow again: the pair reports nothing from the next step on.
    em.setComponent(h, cylinder(0.1f, 1.0f, f, trig));
    frames(1);
    EXPECT_FALSE(hasEvent(h, e));
    em.setComponent(h, cylinder(0.5f, 1.0f, f, trig));
    frames(1);
    EXPECT_TRUE(hasEvent(h, e));

    // Replaced every frame for a long time: still one shape per body.
    for (int i = 0; i < 2000; ++i) {
        // The radius runs through seven values from 0.5 to 0.506, so from i = 1 on it differs from
        // the frame before. Shapes that were not released would pile up into the thousands; the
        // two left are the cylinder and the box.
        em.setComponent(h, cylinder(0.5f + 0.001f * static_cast<float>(i % 7), 1.0f, f, trig));
        frames(1);
    }
    EXPECT_EQ(build.physicsWorld().liveShapeCount(), 2u);
    EXPECT_EQ(build.physicsWorld().bodyCount(), 2u);
}

TEST_F(EntityPhysicsTest, BodiesGoWithTheirEntitiesOrColliders) {
    Entity a = body(Vec3(0), box(Vec3(1)));
    Entity b = body(Vec3(3, 0, 0), box(Vec3(1)));
    Entity t = body(Vec3(6, 0, 0), box(Vec3(1)));
    em.addComponent(t, pg::ecs::TemplateTag{});
    frames(1);
    EXPECT_EQ(build.physicsWorld().bodyCount(), 2u);  // templates never simulate
    // One body loses its entity, the other only its collider, and in both cases body and shape
    // must go.
    em.destroyEntity(a);
    em.removeComponent<PhysicsCollider>(b);
    frames(1);
    EXPECT_EQ(build.physicsWorld().bodyCount(), 0u);
    EXPECT_EQ(build.physicsWorld().liveShapeCount(), 0u);
}

TEST_F(EntityPhysicsTest, ZeroInverseInertiaKeepsRotationUnderContacts) {
    Entity floor = em.createEntity();
    em.addComponent(floor, Translation{Vec3(0, -0.5f, 0)});
    em.addComponent(floor, box(Vec3(10, 1, 10)));
    // Dropped at 25 degrees, the box lands on an edge, which would turn it. An inverse inertia of
    // 0 turns any such torque into no spin at all.
    Entity b = body(Vec3(0, 1.0f, 0), box(Vec3(0.5f, 1.0f, 0.5f)));
    const pg::Quat tilted = glm::angleAxis(glm::radians(25.0f), Vec3(0, 0, 1));
    em.getComponent<pg::ecs::Rotation>(b).value = tilted;
    em.getComponent<PhysicsMass>(b).inverseInertia = Vec3(0.0f);
    frames(90);
    EXPECT_LT(pg::angleDegrees(em.getComponent<pg::ecs::Rotation>(b).value, tilted), 0.01f);
    EXPECT_NEAR(glm::length(em.getComponent<PhysicsVelocity>(b).angular), 0.0f, 1e-5f);
}

TEST(PhysicsAuthoring, ConvertsShapesAndBodies) {
    pg::Scene scene("Authoring");
    pg::ecs::World world("Authoring World");
    auto& em = world.entityManager();
    auto* t = scene.createTemplate("Hole");
    auto* shape = t->addComponent<PhysicsShapeAuthoring>();
    shape->shapeType = ShapeType::Cylinder;
    shape->radius = 0.3f;
    shape->height = 2.0f;
    shape->filter = CollisionFilter{0x10, 0x40, 0};
    shape->material.response = CollisionResponse::RaiseTriggerEvents;
    auto* bodyA = t->addComponent<PhysicsBodyAuthoring>();
    bodyA->motionType = BodyMotionType::Kinematic;
    Entity e = pg::ecs::GameObjectConversionUtility::convertGameObjectHierarchy(
        *t, pg::ecs::GameObjectConversionSettings::fromWorld(world, nullptr));
    const auto& c = em.getComponent<PhysicsCollider>(e);
    EXPECT_EQ(c.type, ShapeType::Cylinder);
    EXPECT_FLOAT_EQ(c.cylinder.radius, 0.3f);
    EXPECT_EQ(c.filter, (CollisionFilter{0x10, 0x40, 0}));
    EXPECT_EQ(c.material.response, CollisionResponse::RaiseTriggerEvents);
    EXPECT_FLOAT_EQ(em.getComponent<PhysicsMass>(e).inverseMass, 0.0f);
    EXPECT_TRUE(em.hasComponent<PhysicsVelocity>(e));
    // A gravity factor left at its default adds no component; the crate below, with 0.5, gets one.
    EXPECT_FALSE(em.hasComponent<PhysicsGravityFactor>(e));

    auto* d = scene.createTemplate("Crate");
    auto* ds = d->addComponent<PhysicsShapeAuthoring>();
    ds->size = Vec3(1, 2, 3);
    auto* db = d->addComponent<PhysicsBodyAuthoring>();
    db->mass = 2.0f;
    db->gravityFactor = 0.5f;
    Entity f = pg::ecs::GameObjectConversionUtility::convertGameObjectHierarchy(
        *d, pg::ecs::GameObjectConversionSettings::fromWorld(world, nullptr));
    const auto& m = em.getComponent<PhysicsMass>(f);
    EXPECT_FLOAT_EQ(m.inverseMass, 0.5f);
    // Solid box: I_x = m (y^2 + z^2) / 12.
    EXPECT_NEAR(m.inverseInertia.x, 12.0f / (2.0f * (4.0f + 9.0f)), 1e-5f);
    EXPECT_FLOAT_EQ(em.getComponent<PhysicsGravityFactor>(f).value, 0.5f);
    db->lockRotation = true;
    // Asked directly from the authoring component, without converting again.
    EXPECT_EQ(db->massProperties().inverseInertia, Vec3(0.0f));
}

}  // namespace
