// The ordinary physics world on real Bullet: bodies, triggers, pair ignores, queries and
// the 2D polygon geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using pg::Vec2;
using pg::Vec3;

// Writes down the trigger calls its object receives, in order. A stay that repeats the line before
// it is left out, so an overlap of 25 steps and one of 2 steps both read enter, stay, exit, and
// tests need not count steps. Two objects inside at once could alternate and so add a line each
// time.
class TriggerLog : public pg::BehaviourT<TriggerLog> {
  public:
    std::vector<std::string> events;
    void onTriggerEnter(pg::Collider& c) override {
        events.push_back("enter " + c.gameObject()->name());
    }
    void onTriggerStay(pg::Collider& c) override {
        if (events.empty() || events.back() != "stay " + c.gameObject()->name())
            events.push_back("stay " + c.gameObject()->name());
    }
    void onTriggerExit(pg::Collider& c) override {
        events.push_back("exit " + c.gameObject()->name());
    }
};

// Each test gets a new scene with its own physics world. The scene is declared first because
// install() is given it while the fixture is being built. Nothing happens on its own: a test moves
// time with steps() or asks with a raycast, and changes to objects take effect at that point.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    pg::Scene scene{"PhysicsTest"};
    pg::PhysicsWorld& world = pg::PhysicsWorld::install(scene);

    // Each step is 0.02 s, so 50 steps are one second.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);
    }
    // y is the height of the top face: the box is 1 thick and its centre sits half of that lower.
    // Without a Rigidbody it is static.
    pg::GameObject* ground(float y = 0.0f) {
        auto* g = scene.createObject("Ground");
        g->transform().setPosition(Vec3(0, y - 0.5f, 0));
        g->addComponent<pg::BoxCollider>()->size = Vec3(20, 1, 20);
        return g;
    }
    pg::GameObject* box(const std::string& name, Vec3 at, float size = 0.5f) {
        auto* b = scene.createObject(name);
        b->transform().setPosition(at);
        b->addComponent<pg::BoxCollider>()->size = Vec3(size);
        b->addComponent<pg::Rigidbody>();
        return b;
    }
};

TEST_F(PhysicsWorldTest, DynamicBoxFallsAndRestsOnStaticGround) {
    ground();
    auto* b = box("Box", Vec3(0, 2, 0));
    steps(150);
    EXPECT_NEAR(b->transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(b->getComponent<pg::Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, ColliderCentreOffsetsTheBodyNotTheObject) {
    ground();
    auto* b = box("Box", Vec3(0, 2, 0));
    b->getComponent<pg::BoxCollider>()->center = Vec3(0, 1, 0);
    steps(150);
    // The box's bottom rests on the ground: its centre at 0.25, the object 1 below.
    EXPECT_NEAR(b->transform().position().y, -0.75f, 0.02f);
}

TEST_F(PhysicsWorldTest, GravityCanBeSwitchedOffPerBody) {
    auto* b = box("Floating", Vec3(0, 3, 0));
    b->getComponent<pg::Rigidbody>()->useGravity = false;
    steps(50);
    EXPECT_FLOAT_EQ(b->transform().position().y, 3.0f);
    b->getComponent<pg::Rigidbody>()->useGravity = true;
    steps(10);
    EXPECT_LT(b->transform().position().y, 3.0f);
}

TEST_F(PhysicsWorldTest, SetVelocityIsUsedByTheNextStepAndFrozenAxesStay) {
    auto* b = box("Mover", Vec3(0, 3, 0));
    auto* rb = b->getComponent<pg::Rigidbody>();
    rb->useGravity = false;
    // Of the velocity (2, 0, 1) only z may act: after one second x is still 0 and z is 1. Once the
    // axis is free, 2 units a second along x give 2.
    rb->constraints = pg::RigidbodyConstraints::FreezePositionX;
    rb->setVelocity(Vec3(2, 0, 1));
    steps(50);  // one second
    EXPECT_NEAR(b->transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b->transform().position().z, 1.0f, 1e-3f);
    rb->constraints = pg::RigidbodyConstraints::None;
    rb->setVelocity(Vec3(2, 0, 0));
    steps(50);
    EXPECT_NEAR(b->transform().position().x, 2.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, MovingTheObjectTeleportsItsBody) {
    ground();
    auto* b = box("Box", Vec3(0, 0.25f, 0));
    steps(10);
    // A step writes the body's place back to the object, so it must notice that the object was
    // moved from outside and put the body there first; otherwise the box would jump back to x = 0.
    b->transform().setPosition(Vec3(5, 0.25f, 0));
    steps(1);
    EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-2f);
    pg::RaycastHit hit;
    ASSERT_TRUE(world.raycast(Vec3(5, 10, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_EQ(hit.collider->gameObject(), b);
}

TEST_F(PhysicsWorldTest, TriggerReportsEnterStayExitToBothSides) {
    auto* zone = scene.createObject("Zone");
    zone->transform().setPosition(Vec3(0, 0, 5));
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(2, 2, 2);
    zc->isTrigger = true;
    auto* zoneLog = zone->addComponent<TriggerLog>();

    auto* mover = box("Mover", Vec3(0, 0, 0));
    auto* rb = mover->getComponent<pg::Rigidbody>();
    rb->useGravity = false;
    auto* moverLog = mover->addComponent<TriggerLog>();
    // The zone spans z 4 to 6 and the mover reaches 0.25 to each side, so they overlap from about
    // 3.75 to 6.25. At 0.1 per step that is about 25 steps, which the log folds into one stay.
    rb->setVelocity(Vec3(0, 0, 5));
    steps(100);  // 10 units: in and out again

    EXPECT_EQ(zoneLog->events,
              (std::vector<std::string>{"enter Mover", "stay Mover", "exit Mover"}));
    EXPECT_EQ(moverLog->events, (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
    // No contact response: the mover went straight through.
    EXPECT_NEAR(mover->transform().position().z, 10.0f, 1e-2f);
}

TEST_F(PhysicsWorldTest, ATriggerResizedEveryStepReportsOneEnterAndItsExit) {
    auto* zone = scene.createObject("Zone");
    zone->transform().setPosition(Vec3(0, 0, 5));
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(2, 2, 2);
    zc->isTrigger = true;
    auto* zoneLog = zone->addComponent<TriggerLog>();
    auto* mover = box("Mover", Vec3(0, 0, 0));
    auto* rb = mover->getComponent<pg::Rigidbody>();
    rb->useGravity = false;
    rb->setVelocity(Vec3(0, 0, 5));
    for (int i = 0; i < 100; ++i) {
        // Breathes like the hole does, by scale and by size.
        zone->transform().setLocalScale(Vec3(1.0f + 0.05f * static_cast<float>(i % 3)));
        // Scale runs through 1, 1.05 and 1.1 and size through 2 and 2.01, so the shape differs in
        // every step. Changing it must keep the running overlap; a lost and found again pair would
        // log exit and enter over and over.
        zc->size = Vec3(2.0f + 0.01f * static_cast<float>(i % 2));
        steps(1);
    }
    EXPECT_EQ(zoneLog->events,
              (std::vector<std::string>{"enter Mover", "stay Mover", "exit Mover"}));
    EXPECT_EQ(world.liveShapeCount(), 2u);
}

TEST_F(PhysicsWorldTest, TwoStaticCollidersNeverMeetButAKinematicOneDoes) {
    auto* zone = scene.createObject("Zone");
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(4);
    zc->isTrigger = true;
    auto* log = zone->addComponent<TriggerLog>();
    auto* still = scene.createObject("Static");
    still->addComponent<pg::SphereCollider>();
    steps(3);
    EXPECT_TRUE(log->events.empty());

    auto* kin = scene.createObject("Kinematic");
    kin->transform().setPosition(Vec3(10, 0, 0));
    kin->addComponent<pg::SphereCollider>();
    kin->addComponent<pg::Rigidbody>()->isKinematic = true;
    steps(2);
    EXPECT_TRUE(log->events.empty());
    // The zone reaches 2 units from the origin, so x = 10 was outside and 0.5 is inside. A single
    // step reports both enter and stay.
    kin->transform().setPosition(Vec3(0.5f, 0, 0));
    steps(1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter Kinematic", "stay Kinematic"}));
}

TEST_F(PhysicsWorldTest, HiddenOrDestroyedCollidersLeaveTheWorld) {
    ground();
    auto* b = box("Box", Vec3(0, 3, 0));
    steps(1);
    EXPECT_EQ(world.bodyCount(), 2u);
    b->setActive(false);
    steps(1);
    EXPECT_EQ(world.bodyCount(), 1u);
    b->setActive(true);
    steps(1);
    EXPECT_EQ(world.bodyCount(), 2u);
    scene.destroy(b);
    // The destruction is carried out by the flush, so b must not be used after it, and the next
    // step drops the body with its shape.
    scene.flushDestroyed();
    steps(1);
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_EQ(world.liveShapeCount(), 1u);
}

TEST_F(PhysicsWorldTest, TemplatesDoNotSimulateButTheirCopiesDo) {
    auto* t = scene.createTemplate("Crate");
    t->addComponent<pg::BoxCollider>();
    t->addComponent<pg::Rigidbody>();
    steps(1);
    EXPECT_EQ(world.bodyCount(), 0u);
    auto* copy = scene.instantiate(*t, Vec3(0, 5, 0), pg::identityQuat());
    steps(10);
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_LT(copy->transform().position().y, 5.0f);
    EXPECT_FLOAT_EQ(t->transform().position().y, 0.0f);
}

TEST_F(PhysicsWorldTest, IgnoredPairLetsABodyThroughAndRestoringItHoldsItAgain) {
    auto* g = ground();
    auto* b = box("Box", Vec3(0, 0.25f, 0));
    steps(20);  // resting, with cached contact points
    auto* gc = g->getComponent<pg::Collider>();
    auto* bc = b->getComponent<pg::Collider>();
    // The resting box has contact points from earlier steps, and they must stop holding it. In 30
    // steps, 0.6 s, it can fall about 1.8 units.
    pg::Physics::ignoreCollision(*bc, *gc);
    EXPECT_TRUE(pg::Physics::getIgnoreCollision(*gc, *bc));
    steps(30);
    EXPECT_LT(b->transform().position().y, 0.0f);

    // Back above the ground and no longer ignored: it lands again.
    b->transform().setPosition(Vec3(0, 1, 0));
    b->getComponent<pg::Rigidbody>()->setVelocity(Vec3(0));
    pg::Physics::ignoreCollision(*bc, *gc, false);
    EXPECT_FALSE(pg::Physics::getIgnoreCollision(*gc, *bc));
    steps(100);
    EXPECT_NEAR(b->transform().position().y, 0.25f, 0.02f);
}

TEST_F(PhysicsWorldTest, IgnoreSetBeforeTheBodyExistsStillHolds) {
    auto* g = ground();
    auto* b = box("Box", Vec3(0, 1, 0));
    // No step has run yet, so the world has no bodies for these colliders. The pair must be
    // remembered and applied when the bodies are made.
    pg::Physics::ignoreCollision(*b->getComponent<pg::Collider>(),
                                 *g->getComponent<pg::Collider>());
    steps(60);
    EXPECT_LT(b->transform().position().y, -1.0f);
}

TEST_F(PhysicsWorldTest, RaycastReturnsTheNearestSolidHit) {
    ground();
    auto* tower = scene.createObject("Tower");
    tower->transform().setPosition(Vec3(3, 2, 0));
    tower->addComponent<pg::BoxCollider>()->size = Vec3(1, 4, 1);
    auto* zone = scene.createObject("Zone");
    auto* zc = zone->addComponent<pg::SphereCollider>();
    // The sphere's top at y = 3 lies between the ray's start and the ground, so the first case
    // hits the ground only if triggers are skipped.
    zc->radius = 3.0f;
    zc->isTrigger = true;
    auto* hidden = scene.createObject("Hidden");
    hidden->transform().setPosition(Vec3(-3, 2, 0));
    auto* hc = hidden->addComponent<pg::BoxCollider>();
    hc->hitByRaycasts = false;

    struct Case {
        Vec3 origin, dir;
        float maxDistance;
        bool hits;
        Vec3 point;
    };
    const Case cases[] = {
        {Vec3(0, 10, 0), Vec3(0, -1, 0), 100.0f, true, Vec3(0, 0, 0)},    // trigger skipped
        {Vec3(3, 10, 0), Vec3(0, -2, 0), 100.0f, true, Vec3(3, 4, 0)},    // roof of the tower
        {Vec3(-3, 10, 0), Vec3(0, -1, 0), 100.0f, true, Vec3(-3, 0, 0)},  // not a query target
        {Vec3(0, 10, 0), Vec3(0, 1, 0), 100.0f, false, Vec3(0)},          // sky
        {Vec3(0, 10, 0), Vec3(0, -1, 0), 9.5f, false, Vec3(0)},           // too short
    };
    for (const Case& c : cases) {
        pg::RaycastHit hit;
        // No step has run: the query itself must bring the world up to date with the scene. The
        // direction need not have length 1: for (0, -2, 0) the distance to the roof is still 10 -
        // 4 = 6 world units, not 3.
        bool got = world.raycast(c.origin, c.dir, c.maxDistance, hit);
        ASSERT_EQ(got, c.hits) << c.origin.x << " " << c.dir.y;
        if (got) {
            EXPECT_NEAR(hit.point.x, c.point.x, 1e-3f);
            EXPECT_NEAR(hit.point.y, c.point.y, 1e-3f);
            EXPECT_NEAR(hit.distance, glm::distance(c.origin, c.point), 1e-3f);
        }
    }
    // With triggers let in, the same ray stops at the sphere's top, 7 units down, instead of at
    // the ground.
    pg::Physics::queriesHitTriggers = true;
    pg::RaycastHit hit;
    ASSERT_TRUE(world.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_EQ(hit.collider, zc);
    pg::Physics::queriesHitTriggers = false;
}

TEST_F(PhysicsWorldTest, ScaleAndEditedFieldsRebuildTheShape) {
    auto* zone = scene.createObject("Zone");
    auto* zc = zone->addComponent<pg::SphereCollider>();
    zc->radius = 0.5f;
    pg::RaycastHit hit;
    ASSERT_TRUE(world.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // Scale and radius multiply: 0.5 * 2 = 1, and later 1.5 * 2 = 3. Each ray sees the change
    // without a step in between, and one live shape at the end shows that the old ones were
    // released.
    zone->transform().setLocalScale(Vec3(2.0f));
    ASSERT_TRUE(world.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    zc->radius = 1.5f;
    ASSERT_TRUE(world.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
    EXPECT_EQ(world.liveShapeCount(), 1u);
}

// A flat square at y = 0, cut in two along a diagonal. The corners run so that (b - a) x (c - a)
// points to -y, so rays from above meet its back and must hit all the same.
std::shared_ptr<pg::Mesh> quadMesh(float half) {
    auto m = std::make_shared<pg::Mesh>();
    m->positions = {Vec3(-half, 0, -half), Vec3(half, 0, -half), Vec3(half, 0, half),
                    Vec3(-half, 0, half)};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->subMeshes = {{0, 6}};
    return m;
}

TEST_F(PhysicsWorldTest, ReplacedMeshIsReleasedAndOnlyTheNewOneCounts) {
    auto* obj = scene.createObject("Floor");
    auto* mc = obj->addComponent<pg::MeshCollider>();
    // Watches the mesh without keeping it alive. The block ends the test's own reference, so only
    // the collider and the world can still hold it.
    std::weak_ptr<pg::Mesh> first;
    {
        auto m = quadMesh(1.0f);
        first = m;
        mc->sharedMesh = m;
    }
    pg::RaycastHit hit;
    EXPECT_TRUE(world.raycast(Vec3(0.5f, 5, 0), Vec3(0, -1, 0), 100.0f, hit));
    EXPECT_FALSE(world.raycast(Vec3(3, 5, 0), Vec3(0, -1, 0), 100.0f, hit));
    mc->sharedMesh = quadMesh(4.0f);
    EXPECT_TRUE(world.raycast(Vec3(3, 5, 0), Vec3(0, -1, 0), 100.0f, hit));
    // The ray before this has rebuilt the shape from the new mesh; a shape still holding the old
    // one would keep this pointer alive.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(world.liveShapeCount(), 1u);
    mc->sharedMesh = nullptr;
    EXPECT_FALSE(world.raycast(Vec3(0.5f, 5, 0), Vec3(0, -1, 0), 100.0f, hit));
}

TEST_F(PhysicsWorldTest, FreezeRotationKeepsABodyUpright) {
    ground();
    // Tilted by 30 degrees, the unit cube reaches 0.5 * (cos 30 + sin 30), about 0.68, below its
    // centre. From y = 0.6 it touches the ground from the first step, and the contact tries to
    // turn it.
    auto* b = box("Tipping", Vec3(0, 0.6f, 0), 1.0f);
    b->transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)));
    b->getComponent<pg::Rigidbody>()->constraints = pg::RigidbodyConstraints::FreezeRotation;
    steps(100);
    EXPECT_LT(pg::angleDegrees(b->transform().rotation(),
                               glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1))),
              0.01f);
    // Free to turn, it falls back onto a face: 30 degrees is short of the 45 at which it would
    // balance, so it ends about 30 degrees from where it started.
    b->getComponent<pg::Rigidbody>()->constraints = pg::RigidbodyConstraints::None;
    steps(150);
    EXPECT_GT(pg::angleDegrees(b->transform().rotation(),
                               glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1))),
              5.0f);
}

TEST_F(PhysicsWorldTest, RestingBodyIsWokenByAKinematicTriggerAndAnIgnore) {
    auto* g = ground();
    auto* b = box("Sleeper", Vec3(0, 0.25f, 0));
    steps(200);  // long enough to fall asleep
    auto* zone = scene.createObject("Zone");
    zone->transform().setPosition(Vec3(10, 0, 0));
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(2);
    zc->isTrigger = true;
    zone->addComponent<pg::Rigidbody>()->isKinematic = true;
    auto* log = zone->addComponent<TriggerLog>();
    steps(2);
    zone->transform().setPosition(Vec3(0, 0, 0));
    steps(1);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.front(), "enter Sleeper");
    // Ignoring the ground must wake the box too, or it would go on hanging where it slept.
    pg::Physics::ignoreCollision(*b->getComponent<pg::Collider>(),
                                 *g->getComponent<pg::Collider>());
    steps(30);
    EXPECT_LT(b->transform().position().y, -0.5f);
}

TEST_F(PhysicsWorldTest, StaticSceneryIsNotReportedToTriggers) {
    ground();
    auto* zone = scene.createObject("Zone");
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(2);
    zc->isTrigger = true;
    // The zone reaches from -1 to 1 and the ground fills -1 to 0, so they overlap. A static
    // trigger does report a kinematic visitor, but a kinematic trigger does not report a static
    // one.
    zone->addComponent<pg::Rigidbody>()->isKinematic = true;
    auto* log = zone->addComponent<TriggerLog>();
    steps(3);
    EXPECT_TRUE(log->events.empty());
}

// The order of trigger reports is part of how a level plays (a caught body changes what
// it may touch next), so it must follow the scene, never the heap: freed memory handed out
// again in a different order makes later colliders sit below earlier ones.
TEST_F(PhysicsWorldTest, TriggerReportsFollowTheCollidersArrivalNotTheirAddresses) {
    auto* zone = scene.createObject("Zone");
    auto* zc = zone->addComponent<pg::BoxCollider>();
    zc->size = Vec3(4);
    zc->isTrigger = true;
    auto* log = zone->addComponent<TriggerLog>();
    std::vector<pg::GameObject*> fillers;
    // Placed 50 units off, so that they don't enter the zone. The step gives them bodies, and
    // destroying them frees blocks that the boxes made next may get back in another order.
    for (int i = 0; i < 6; ++i)
        fillers.push_back(box("Filler" + std::to_string(i), Vec3(50, 0, 10.0f * i)));
    steps(1);
    for (pg::GameObject* f : fillers) scene.destroy(f);
    scene.flushDestroyed();

    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        auto* b = box("Box" + std::to_string(i), Vec3(0.3f * static_cast<float>(i) - 0.8f, 0, 0));
        b->getComponent<pg::Rigidbody>()->useGravity = false;
        expected.push_back("enter " + b->name());
    }
    steps(1);
    std::erase_if(log->events, [](const std::string& e) { return e.rfind("enter ", 0) != 0; });
    EXPECT_EQ(log->events, expected);
}

// --- 2D polygon ------------------------------------------------------------------

float meshArea(const pg::Mesh& m) {
    // Half the length of the cross product is a triangle's area, whichever way it faces. Triangles
    // on top of each other count twice, so equal area alone doesn't prove a right cut.
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return area;
}

std::vector<Vec2> square(Vec2 c, float half) {
    return {c + Vec2(-half, -half), c + Vec2(half, -half), c + Vec2(half, half),
            c + Vec2(-half, half)};
}

TEST(PolygonCollider2D, OutlineMinusHoleToTriangles) {
    pg::Scene scene("Polygon");
    auto* obj = scene.createObject("Ground2D");
    auto* poly = obj->addComponent<pg::PolygonCollider2D>();
    struct Case {
        const char* name;
        std::vector<Vec2> hole;
        float area;
    };
    // The outline is 10 by 10, so 100. A hole of 2 by 2 takes 4; centred on the edge x = 5, only
    // half of it lies inside and takes 2; one of 12 by 12 leaves nothing. Which way a hole's
    // corners run must not matter.
    const Case cases[] = {
        {"no hole", {}, 100.0f},
        {"hole inside", square(Vec2(0, 0), 1.0f), 96.0f},
        {"hole crossing the outline", square(Vec2(5, 0), 1.0f), 98.0f},
        {"hole outside", square(Vec2(20, 0), 1.0f), 100.0f},
        {"hole reversed", {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)}, 96.0f},
        {"hole covering all", square(Vec2(0, 0), 6.0f), 0.0f},
    };
    for (const Case& c : cases) {
        // The collider is used again for each case, so the count is set first to drop a hole left
        // by the one before.
        poly->setPathCount(c.hole.empty() ? 1 : 2);
        poly->setPath(0, square(Vec2(0, 0), 5.0f));
        if (!c.hole.empty()) poly->setPath(1, c.hole);
        auto mesh = poly->createMesh(true, true);
        EXPECT_NEAR(meshArea(*mesh), c.area, 1e-2f) << c.name;
        EXPECT_EQ(mesh->indices.size() % 3, 0u) << c.name;
        for (Vec3 p : mesh->positions) EXPECT_FLOAT_EQ(p.z, 0.0f) << c.name;
    }
}

// Counts the edges crossed by a line from p towards +x; an odd number means inside. A corner
// exactly at p's height belongs to one side only, so it isn't counted twice, and level edges are
// skipped, which keeps the divisor from being 0. j trails i by one and starts at the last corner,
// which closes the outline.
bool insidePolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

std::vector<Vec2> ngon(Vec2 c, float r, int n, float turn = 0.0f) {
    std::vector<Vec2> out;
    for (int i = 0; i < n; ++i) {
        const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

// Whatever way a shape is cut (ear clipping for a convex outline with holes inside it,
// Clipper and the tessellator otherwise), its triangles face +z and cover every point of
// the outline outside the holes exactly once.
TEST(PolygonCollider2D, TrianglesCoverTheOutlineMinusItsHolesOnce) {
    pg::Scene scene("Polygon");
    auto* poly = scene.createObject("Ground2D")->addComponent<pg::PolygonCollider2D>();
    const std::vector<Vec2> street = {Vec2(-0.88f, -40), Vec2(39.12f, -40), Vec2(39.12f, 150),
                                      Vec2(-0.88f, 150)};
    const std::vector<Vec2> lShape = {Vec2(-3, -3), Vec2(3, -3), Vec2(3, -1),
                                      Vec2(-1, -1), Vec2(-1, 3), Vec2(-3, 3)};
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 10.0f;
        // Even points lie 2 from the centre and odd ones 0.7, which makes five tips. From (2, 2)
        // they reach at most 4, inside the outline's 5.
        star.push_back(Vec2(2, 2) + (i % 2 ? 0.7f : 2.0f) * Vec2(std::cos(a), std::sin(a)));
    }
    struct Case {
        const char* name;
        std::vector<std::vector<Vec2>> paths;
    };
    const Case cases[] = {
        {"street, no hole", {street}},
        {"street, the hole", {street, ngon(Vec2(19.12f, 12.3f), 0.64f, 32)}},
        {"street, a big hole", {street, ngon(Vec2(21.5f, 80.0f), 6.5f, 32, 0.1f)}},
        {"clockwise outline",
         {{Vec2(-5, -5), Vec2(-5, 5), Vec2(5, 5), Vec2(5, -5)}, ngon(Vec2(0, 0), 1.0f, 7)}},
        {"two holes side by side",
         {square(Vec2(0, 0), 5.0f), ngon(Vec2(-2, 0), 1.0f, 9), ngon(Vec2(2, 0.5f), 1.2f, 12)}},
        {"three holes one above another",
         {square(Vec2(0, 0), 5.0f), square(Vec2(0, -3), 0.8f), square(Vec2(0.4f, 0), 0.8f),
          square(Vec2(0, 3), 0.8f)}},
        {"non-convex hole", {square(Vec2(0, 0), 5.0f), lShape}},
        {"star hole", {square(Vec2(0, 0), 5.0f), star}},
        {"non-convex outline", {lShape, square(Vec2(-2, -2), 0.5f)}},
        {"hole crossing the outline", {square(Vec2(0, 0), 5.0f), ngon(Vec2(5, 0), 1.0f, 16)}},
        {"overlapping holes",
         {square(Vec2(0, 0), 5.0f), square(Vec2(0, 0), 1.0f), square(Vec2(1, 1), 1.0f)}},
    };
    for (const Case& c : cases) {
        poly->setPathCount(static_cast<int>(c.paths.size()));
        for (std::size_t i = 0; i < c.paths.size(); ++i)
            poly->setPath(static_cast<int>(i), c.paths[i]);
        auto mesh = poly->createMesh(false, false);
        ASSERT_EQ(mesh->indices.size() % 3, 0u) << c.name;
        ASSERT_FALSE(mesh->indices.empty()) << c.name;
        auto at = [&](std::size_t i) { return Vec2(mesh->positions[mesh->indices[i]]); };
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Vec2 a = at(t), b = at(t + 1), d = at(t + 2);
            // Twice the signed area: above 0 only if the corners run counterclockwise seen from
            // +z, and 0 for a triangle without area.
            EXPECT_GT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f) << c.name;
        }
        // Sample a grid over the outline's box.
        Vec2 lo = c.paths[0][0], hi = lo;
        for (Vec2 p : c.paths[0]) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        int wrong = 0;
        for (int i = 0; i < 61; ++i)
            for (int j = 0; j < 97; ++j) {
                // 61 by 97 points, each off the middle of its cell. A point right on an edge would
                // lie in no triangle, as the test below is strict, so the offsets help to keep
                // clear of the outlines' plain coordinates.
                const Vec2 p(lo.x + (hi.x - lo.x) * (static_cast<float>(i) + 0.37f) / 61.0f,
                             lo.y + (hi.y - lo.y) * (static_cast<float>(j) + 0.61f) / 97.0f);
                bool expected = insidePolygon(p, c.paths[0]);
                for (std::size_t h = 1; h < c.paths.size(); ++h)
                    if (insidePolygon(p, c.paths[h])) expected = false;
                int covered = 0;
                for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
                    const Vec2 a = at(t), b = at(t + 1), d = at(t + 2);
                    auto side = [&](Vec2 u, Vec2 v) {
                        return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
                    };
                    // Left of all three edges means inside; this relies on the counterclockwise
                    // order checked above.
                    if (side(a, b) > 0 && side(b, d) > 0 && side(d, a) > 0) ++covered;
                }
                // 0 where a point should be covered is a gap, 2 is an overlap, and 1 within a hole
                // is a hole filled in.
                if (covered != (expected ? 1 : 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(PolygonCollider2D, ARecycledMeshHandsOverItsBuffersOnly) {
    pg::Scene scene("Polygon");
    auto* poly = scene.createObject("Ground2D")->addComponent<pg::PolygonCollider2D>();
    poly->setPath(0, square(Vec2(0, 0), 5.0f));
    poly->setPath(1, square(Vec2(0, 0), 1.0f));
    auto first = poly->createMesh(false, false);
    // Noted before the buffers move, to show that the second mesh doesn't take over the identity
    // of the first.
    const auto id = first->id;
    poly->setPath(1, square(Vec2(1, 0), 1.0f));
    // The old mesh gives up its buffers but still belongs to first, which is left empty. Name,
    // submesh range and bounds must be right for the moved hole: the area is 100 - 4 = 96 and the
    // right edge 5.
    auto second = poly->createMesh(false, false, first.get());
    EXPECT_TRUE(first->positions.empty());
    EXPECT_TRUE(first->indices.empty());
    EXPECT_NE(second->id, id);
    EXPECT_EQ(second->name, "PolygonCollider2D");
    ASSERT_EQ(second->subMeshes.size(), 1u);
    EXPECT_EQ(second->subMeshes[0].indexCount, second->indices.size());
    EXPECT_NEAR(meshArea(*second), 96.0f, 1e-3f);
    EXPECT_NEAR(second->boundsMax.x, 5.0f, 1e-4f);
}

TEST(PolygonCollider2D, BodyPoseAndScaleApply) {
    pg::Scene scene("Polygon");
    auto* obj = scene.createObject("Hole2D");
    obj->transform().setPosition(Vec3(10, 20, 0));
    obj->transform().setLocalScale(Vec3(2.0f));
    auto* poly = obj->addComponent<pg::PolygonCollider2D>();
    poly->setPath(0, square(Vec2(0, 0), 0.5f));
    EXPECT_EQ(poly->pathCount(), 1);
    EXPECT_EQ(poly->pointToWorld(Vec2(0.5f, 0.5f)), Vec3(11, 21, 0));

    // The first flag adds the object's position; the scale counts in both meshes. A side of 1
    // becomes 2, so the area is 4 and x starts at 10 - 1 = 9, or at -1 without the position.
    auto placed = poly->createMesh(true, false);
    auto local = poly->createMesh(false, false);
    EXPECT_NEAR(meshArea(*placed), 4.0f, 1e-3f);
    EXPECT_NEAR(placed->boundsMin.x, 9.0f, 1e-3f);
    EXPECT_NEAR(placed->boundsMax.y, 21.0f, 1e-3f);
    EXPECT_NEAR(local->boundsMin.x, -1.0f, 1e-3f);
}

}  // namespace
