/*
 * Exercises the entity world: queries, copies, delayed writes, system updates, the default world's
 * lifetime and the conversion of scene objects. A test either builds a local World by hand, or
 * registers system types and lets DefaultWorldInitialization create a world from them. In the
 * second case it clears the old registrations first, so that only the systems it names take part.
 * WriterSystem and ReaderSystem log what they read into static vectors, which outlive a world and
 * so must be cleared before a test compares them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ecs/Conversion.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"

using namespace pg::ecs;

namespace {

struct Speed {
    float value = 0.0f;
};
struct Tag {};

// A World local to a test body is already gone when TearDown runs. The call is for the worlds made
// by initialize(), which no test owns, and it also runs when an ASSERT has ended the test early.
struct WorldFixture : ::testing::Test {
    void TearDown() override { World::disposeAllWorlds(); }
};

// Records the value it sees at update, and sets Speed through a buffer that plays back at
// the end of the group.
class WriterSystem : public SystemBase {
  public:
    static inline std::vector<float> seen;
    void onCreate() override {
        // Asking for the buffer system here works whatever the registration order: the test below
        // registers it last, and it is created now if it does not exist yet.
        ecb_ = &world().getOrCreateSystem<EndSimulationEntityCommandBufferSystem>();
        query_ = entityManager().createQuery<Speed>();
    }
    void onUpdate() override {
        auto& buffer = ecb_->createCommandBuffer();
        query_.forEach<Speed>([&](Entity e, Speed& s) {
            seen.push_back(s.value);
            // The sum is worked out while recording, not at playback: an entity at 10 gets a
            // stored write of 11 and still reads 10 until then.
            buffer.setComponent(e, Speed{s.value + 1.0f});
        });
    }

  private:
    EndSimulationEntityCommandBufferSystem* ecb_ = nullptr;
    EntityQuery query_;
};

class ReaderSystem : public SystemBase {
  public:
    static inline std::vector<float> seen;
    // Kept per instance, unlike `seen`, so a newly created system starts at 0 and can be told from
    // its predecessor.
    int updates = 0;
    void onUpdate() override {
        ++updates;
        entityManager().createQuery<Speed>().forEach<Speed>(
            [&](Entity, Speed& s) { seen.push_back(s.value); });
    }
};

}  // namespace

TEST_F(WorldFixture, QueriesListInCreationOrderAndSkipTemplates) {
    World w("w");
    auto& em = w.entityManager();
    Entity a = em.createEntity();
    Entity tmpl = em.createEntity();
    Entity b = em.createEntity();
    em.addComponent(a, Speed{1});
    em.addComponent(tmpl, Speed{2});
    em.addComponent(tmpl, TemplateTag{});
    em.addComponent(b, Speed{3});
    em.destroyEntity(a);
    Entity c = em.createEntity();  // reuses a's slot, but comes last in creation order
    em.addComponent(c, Speed{4});
    // The handles must differ although the slot is the same, or a stale `a` would pass for `c`.
    EXPECT_NE(c, a);
    EXPECT_FALSE(em.exists(a));

    std::vector<Speed> speeds;
    em.createQuery<Speed>().toComponentDataArray(speeds);
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_EQ(speeds[0].value, 3);
    EXPECT_EQ(speeds[1].value, 4);
    // Naming TemplateTag in the query brings the template back, and only `tmpl` has both. The
    // extra parentheses keep the macro from splitting its arguments at the template's comma.
    EXPECT_EQ((em.createQuery<Speed, TemplateTag>().calculateEntityCount()), 1);
}

TEST_F(WorldFixture, CopiesCarryValuesButNotTheTemplateTag) {
    World w("w");
    auto& em = w.entityManager();
    Entity tmpl = em.createEntity();
    em.addComponent(tmpl, Speed{7});
    em.addComponent(tmpl, Tag{});
    em.addComponent(tmpl, TemplateTag{});
    Entity copy = em.instantiate(tmpl);
    em.getComponent<Speed>(tmpl).value = 9;  // later changes to the template stay there
    EXPECT_EQ(em.getComponent<Speed>(copy).value, 7);
    EXPECT_TRUE(em.hasComponent<Tag>(copy));
    EXPECT_FALSE(em.hasComponent<TemplateTag>(copy));
    // Two entities hold Speed now, but the template is still left out of a plain query.
    EXPECT_EQ(em.createQuery<Speed>().calculateEntityCount(), 1);
}

TEST_F(WorldFixture, CommandBuffersPlayBackAtTheEndOfTheGroupBySortKey) {
    DefaultWorldInitialization::clearRegistrations();
    DefaultWorldInitialization::registerSystem<WriterSystem>();
    DefaultWorldInitialization::registerSystem<ReaderSystem>();
    DefaultWorldInitialization::registerSystem<EndSimulationEntityCommandBufferSystem>();
    World& w = DefaultWorldInitialization::initialize();
    EXPECT_EQ(w.name(), "Default World");
    for (float v : {10.0f, 20.0f})
        w.entityManager().addComponent(w.entityManager().createEntity(), Speed{v});
    WriterSystem::seen.clear();
    ReaderSystem::seen.clear();
    w.update();
    // The reader, later in the same group, still sees the old values.
    EXPECT_EQ(ReaderSystem::seen, (std::vector<float>{10, 20}));
    w.update();
    // The first update logs 10 and 20 and plays back 11 and 21 at its end, so the second logs
    // those.
    EXPECT_EQ(WriterSystem::seen, (std::vector<float>{10, 20, 11, 21}));

    // A buffer also works on its own, with no system behind it: nothing reaches the entity until
    // playback is called.
    EntityCommandBuffer buffer;
    Entity e = w.entityManager().createEntity();
    buffer.setComponent(e, Speed{1});
    buffer.setComponent(e, Speed{2});  // played in recording order, so 2 wins
    buffer.playback(w.entityManager());
    EXPECT_EQ(w.entityManager().getComponent<Speed>(e).value, 2);
}

TEST_F(WorldFixture, TheDefaultWorldComesBackWithFreshSystems) {
    DefaultWorldInitialization::clearRegistrations();
    DefaultWorldInitialization::registerSystem<ReaderSystem>();
    World& first = DefaultWorldInitialization::initialize();
    first.entityManager().addComponent(first.entityManager().createEntity(), Speed{1});
    World::updateDefaultWorld();
    EXPECT_EQ(first.getExistingSystem<ReaderSystem>()->updates, 1);

    // This only stops updateDefaultWorld from driving the world. The world and its systems stay
    // alive, so the counter can still be read and remains at 1.
    ScriptBehaviourUpdateOrder::removeWorldFromPlayerLoop(&first);
    World::updateDefaultWorld();
    EXPECT_EQ(first.getExistingSystem<ReaderSystem>()->updates, 1);
    // `first` refers to a disposed world from here on and must not be used again.
    World::disposeAllWorlds();
    EXPECT_EQ(World::defaultGameObjectInjectionWorld(), nullptr);

    // ReaderSystem is not registered a second time: registrations outlast the worlds built from
    // them.
    World& second = DefaultWorldInitialization::initialize();
    EXPECT_EQ(second.entityManager().entityCount(), 0u);
    EXPECT_EQ(second.getExistingSystem<ReaderSystem>()->updates, 0);
    World::updateDefaultWorld();
    EXPECT_EQ(second.getExistingSystem<ReaderSystem>()->updates, 1);
}

TEST_F(WorldFixture, RequiredQueriesGateTheSystem) {
    struct Gated : SystemBase {
        int updates = 0;
        // While no entity has a Tag, the query is empty and onUpdate is skipped; the first tagged
        // entity opens the gate.
        void onCreate() override { requireForUpdate(entityManager().createQuery<Tag>()); }
        void onUpdate() override { ++updates; }
    };
    World w("w");
    auto& sys = w.getOrCreateSystem<Gated>();
    w.update();
    EXPECT_EQ(sys.updates, 0);
    w.entityManager().addComponent(w.entityManager().createEntity(), Tag{});
    w.update();
    EXPECT_EQ(sys.updates, 1);
}

TEST_F(WorldFixture, ConvertingATemplateGivesATemplateEntityWithItsPose) {
    World w("w");
    pg::Scene scene("s");
    pg::GameObject* t = scene.createTemplate("t");
    t->transform().setPosition(pg::Vec3(1, 2, 3));
    Entity e = GameObjectConversionUtility::convertGameObjectHierarchy(
        *t, GameObjectConversionSettings::fromWorld(w, nullptr));
    auto& em = w.entityManager();
    EXPECT_TRUE(em.hasComponent<TemplateTag>(e));
    EXPECT_EQ(em.getComponent<Translation>(e).value, pg::Vec3(1, 2, 3));
    // The one entity with a Translation is a template, so a plain query counts none.
    EXPECT_EQ(em.createQuery<Translation>().calculateEntityCount(), 0);
}
