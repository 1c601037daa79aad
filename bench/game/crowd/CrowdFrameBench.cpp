// Per-frame cost of the crowd's entity systems over a full crowd (the largest a level can
// hold), and the heap allocations they make once warmed up: the render link's frame
// arrays keep their capacity, so a steady frame should allocate nothing.
#include <benchmark/benchmark.h>

#include "bench/CountingAllocator.h"
#include "game/crowd/Components.h"
#include "game/crowd/CrowdMovementSystem.h"
#include "game/crowd/FigureLink.h"
#include "game/crowd/FigureManager.h"
#include "game/crowd/FreezeSystem.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/EntityPhysics.h"

namespace {

using pg::Vec3;

// Builds a world of n crowd entities with one figure each, then times the movement, freeze and
// link systems, updated by hand in that order. The figure made at index k stands for the k-th
// crowd entity, so both counts come from the same n.
void BM_CrowdSystemsFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    pg::Time::reset();
    pg::Scene scene("bench");
    pg::ecs::World world("Default World");
    pg::ecs::World::setDefaultGameObjectInjectionWorld(&world);
    game::GameManager gm;
    auto& em = world.entityManager();
    auto& movement = world.getOrCreateSystem<game::CrowdMovementSystem>();
    auto& freeze = world.getOrCreateSystem<game::FreezeSystem>();
    auto& link = world.getOrCreateSystem<game::FigureLink>();
    link.game = &gm;

    // The movement system returns at once when its query for a player body with a translation is
    // empty, so without this entity its share of the frame would cost almost nothing.
    auto playerBody = em.createEntity();
    em.addComponent(playerBody, pg::ecs::Translation{});
    em.addComponent(playerBody, game::PlayerBodyTag{});
    for (int i = 0; i < n; ++i) {
        auto e = em.createEntity();
        // Rows of eight across, each character 0.3 further along z: i = 10 gives i % 8 = 2 and
        // stands at (19.6, 0, 3.0).
        em.addComponent(e, pg::ecs::Translation{Vec3(19.0f + 0.3f * (i % 8), 0.0f, 0.3f * i)});
        em.addComponent(e, pg::ecs::Rotation{});
        em.addComponent(e, game::CharacterTag{});
        em.addComponent(e, game::EntityMovementData{});
        em.addComponent(e, pg::physics::PhysicsVelocity{});
        em.addComponent(e, pg::physics::PhysicsMass{});
    }
    pg::GameObject* pf = scene.createTemplate("Pnj");
    auto clips = std::make_shared<pg::anim::ClipSet>();
    clips->push_back({"runningAnimation", 0.42f});
    clips->push_back({"victoryAnimation", 0.7f});
    pf->addComponent<pg::anim::MeshAnimator>()->clips = clips;
    auto* manager = scene.createObject("FigureManager")->addComponent<game::FigureManager>();
    game::FigureManager::instance = manager;
    manager->pf = pf;
    // Has to follow the assignment of pf, since the figures are instantiated from it. The empty
    // list marks none as level-2 figures, so pfLvl2 is not needed.
    manager->createMatrices(n, {});

    auto frame = [&] {
        pg::Time::beginFrame(1.0f / 60.0f);
        movement.update();
        freeze.update();
        link.update();
    };
    // The first call only lets the link see more than 10 entities and set init; the second fills
    // its arrays and grows them, and the third runs on the capacity already there.
    for (int i = 0; i < 3; ++i) frame();  // waiting frame, then warm-up

    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["figures"] = n;
}
BENCHMARK(BM_CrowdSystemsFrame)->Arg(382)->Arg(1096)->Unit(benchmark::kMicrosecond);

}  // namespace
