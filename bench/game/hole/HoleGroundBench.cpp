// Cost of one fixed step of the scene's physics while the hole moves: the holed ground is
// rebuilt (outline minus hole, tessellated, a new mesh shape) and a field of resting
// crates, some inside the hole's volume, is simulated; and the same step with the hole
// standing still, where nothing is rebuilt.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "game/hole/HoleManager.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using pg::Vec3;

void BM_HoleGroundStep(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    pg::Scene scene("bench");
    pg::PhysicsWorld& world = pg::PhysicsWorld::install(scene);
    game::SceneContext ctx{scene};
    game::buildHoleContent(ctx);
    pg::GameObject* hole = scene.findByName("HoleForObj");
    auto* manager = hole->getComponent<game::HoleManager>();
    for (int i = 0; i < 60; ++i) {  // a diamond line's worth of small bodies
        auto* c = scene.createObject("Crate");
        c->transform().setPosition(
            Vec3(18.5f + 0.4f * static_cast<float>(i % 4), 0.1f, 2.0f * static_cast<float>(i / 4)));
        c->addComponent<pg::BoxCollider>()->size = Vec3(0.2f);
        c->addComponent<pg::Rigidbody>();
    }
    scene.runStarts();
    float z = -5.0f;
    for (int i = 0; i < 100; ++i) {  // settle
        scene.runFixedUpdate();
        world.step(0.02f);
    }
    const int before = manager->rebuildCount();
    for (auto _ : state) {
        if (moving) {
            z += 0.064f;  // 3.2 units a second
            if (z > 28.0f) z = -5.0f;
            hole->transform().setPosition(Vec3(19.12f, 0.0f, z));
        }
        scene.runFixedUpdate();
        world.step(0.02f);
    }
    int awake = 0;
    const auto& bw = world.bulletWorld();
    for (int i = 0; i < bw.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = bw.getCollisionObjectArray()[i];
        if (!o->isStaticOrKinematicObject() && o->isActive()) ++awake;
    }
    state.counters["awake"] = awake;
    state.counters["rebuilds"] = static_cast<double>(manager->rebuildCount() - before);
    state.counters["triangles"] =
        manager->generatedMesh ? static_cast<double>(manager->generatedMesh->indices.size() / 3)
                               : 0.0;
}

}  // namespace

BENCHMARK(BM_HoleGroundStep)->Name("HoleGroundStep/Moving")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleGroundStep)->Name("HoleGroundStep/Still")->Arg(0)->Unit(benchmark::kMicrosecond);
