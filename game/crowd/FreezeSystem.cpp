/*
 * Creation builds one query for crowd characters and one for player bodies; each update then runs
 * both through the same helper, which overwrites only the inverse inertia and leaves other mass
 * fields alone.
 */
#include "game/crowd/FreezeSystem.h"

#include "game/crowd/Components.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::physics::PhysicsMass;

namespace {
void lockRotation(const pg::ecs::EntityQuery& q) {
    q.forEach<PhysicsMass>(
        [](pg::ecs::Entity, PhysicsMass& m) { m.inverseInertia = pg::Vec3(0.0f); });
}
}  // namespace

void FreezeSystem::onCreate() {
    auto& em = entityManager();
    crowdLock_ = em.createQuery<CharacterTag, PhysicsMass>();
    playerBodyLock_ = em.createQuery<PlayerBodyTag, PhysicsMass>();
}

void FreezeSystem::onUpdate() {
    lockRotation(crowdLock_);
    lockRotation(playerBodyLock_);
}

}  // namespace game
