#include "game/crowd/FreezeSystem.h"

#include "game/crowd/Components.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::physics::PhysicsMass;

namespace {
pg::ecs::JobHandle scheduleLock(const pg::ecs::EntityQuery& q, pg::ecs::JobHandle after) {
    return pg::ecs::Jobs::schedule(
        [&q] {
            q.forEach<PhysicsMass>(
                [](pg::ecs::Entity, PhysicsMass& m) { m.inverseInertia = pg::Vec3(0.0f); });
        },
        after);
}
}  // namespace

void FreezeSystem::onCreate() {
    auto& em = entityManager();
    crowdLock_ = em.createQuery<CharacterTag, PhysicsMass>();
    playerBodyLock_ = em.createQuery<PlayerBodyTag, PhysicsMass>();
}

void FreezeSystem::onUpdate() {
    pg::ecs::JobHandle crowd = scheduleLock(crowdLock_, dependency);
    dependency = scheduleLock(playerBodyLock_, crowd);
}

}  // namespace game
