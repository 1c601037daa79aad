/*
 * Looks up the slider object in the active scene on each update and writes its ground position
 * straight into the hole entities' translations. Without a scene or slider the whole update is
 * skipped, the rotation lock included, and playerBodyPosition keeps its last value.
 */
#include "game/hole/PlayerMovementSystem.h"

#include "game/crowd/Components.h"
#include "platform/ecs/Components.h"
#include "platform/engine/Scene.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::ecs::Entity;
using pg::physics::PhysicsMass;
using pg::physics::PhysicsVelocity;

void PlayerMovementSystem::onCreate() {
    auto& em = entityManager();
    freezeQuery_ = em.createQuery<FreezeAllTag, PhysicsMass>();
    // The extra components only narrow the match to complete bodies; the loop itself touches just
    // the translation.
    holeQuery_ = em.createQuery<HoleTag, pg::ecs::Translation, PhysicsVelocity, PhysicsMass,
                                pg::ecs::LocalToWorld>();
    requireForUpdate(freezeQuery_);
    requireForUpdate(holeQuery_);
}

void PlayerMovementSystem::onUpdate() {
    pg::Scene* scene = pg::SceneManager::activeScene();
    pg::GameObject* slider = scene ? scene->findWithTag("holeslider") : nullptr;
    if (!slider) return;
    playerBodyPosition = slider->transform().position();

    freezeQuery_.forEach<PhysicsMass>(
        [](Entity, PhysicsMass& m) { m.inverseInertia = pg::Vec3(0.0f); });
    const pg::Vec3 at = playerBodyPosition;
    holeQuery_.forEach<pg::ecs::Translation>([at](Entity, pg::ecs::Translation& t) {
        // y is left alone, so the hole keeps its own height whatever the slider's is.
        t.value.x = at.x;
        t.value.z = at.z;
    });
}

}  // namespace game
