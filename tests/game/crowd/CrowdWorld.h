#pragma once
// The small world the crowd tests share: a scene, a default entity world and a standalone
// game manager (no score-label template, so scoring changes only numbers) whose run the
// crowd render link scores into.
#include <memory>

#include "game/crowd/Components.h"
#include "game/crowd/FigureLink.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/EntityPhysics.h"
#include "tests/game/flow/RunAccess.h"

namespace game::test {

struct CrowdWorld {
    CrowdWorld() {
        pg::Time::reset();
        pg::ecs::World::setDefaultGameObjectInjectionWorld(world.get());
        inkOf(&gm).emplace();
        world->getOrCreateSystem<FigureLink>().game = &gm;
    }
    ~CrowdWorld() { pg::Time::reset(); }
    pg::ecs::EntityManager& em() { return world->entityManager(); }

    // A crowd entity as the spawner makes it (with the body the template gives it).
    pg::ecs::Entity character(pg::Vec3 at, bool caught = false, int type = 1) {
        auto e = em().createEntity();
        em().addComponent(e, pg::ecs::Translation{at});
        em().addComponent(e, pg::ecs::Rotation{});
        em().addComponent(e, CharacterTag{false, pg::Vec3(0.0f), false, caught, type});
        em().addComponent(e, EntityMovementData{320.0f, 80.0f, false});
        em().addComponent(e, pg::physics::PhysicsVelocity{});
        em().addComponent(e, pg::physics::PhysicsMass{});
        em().addComponent(e, pg::physics::PhysicsGravityFactor{});
        return e;
    }
    pg::ecs::Entity playerBody() {
        auto e = em().createEntity();
        em().addComponent(e, pg::ecs::Translation{pg::Vec3(19.12f, 0.0f, -5.0f)});
        em().addComponent(e, PlayerBodyTag{});
        em().addComponent(e, pg::physics::PhysicsMass{});
        return e;
    }
    // Advances the frame clock by dt (the systems read the world's delta time).
    static void tick(float dt) { pg::Time::beginFrame(dt); }

    pg::Scene scene{"test"};
    std::unique_ptr<pg::ecs::World> world = std::make_unique<pg::ecs::World>("Default World");
    GameManager& gm = addManager(scene);
};

}  // namespace game::test
