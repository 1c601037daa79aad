#include "game/crowd/CrowdMovementSystem.h"

#include <algorithm>

#include "game/crowd/Components.h"
#include "platform/ecs/Components.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::ecs::Rotation;
using pg::ecs::Translation;
using pg::physics::PhysicsVelocity;

void CrowdMovementSystem::onCreate() {
    auto& em = entityManager();
    playerBody_ = em.createQuery<PlayerBodyTag, Translation>();
    crowd_ =
        em.createQuery<PhysicsVelocity, EntityMovementData, Translation, CharacterTag, Rotation>();
}

void CrowdMovementSystem::onUpdate() {
    if (playerBody_.calculateEntityCount() == 0) return;
    const float t = pg::catchUpFraction(kTurnRate * pg::kReferenceFrameTime,
                                        pg::kReferenceFrameTime, deltaTime());
    // Nearly every character stands upright already: the turn of the identity, the same
    // for all of them, is worked out once.
    const pg::Quat upright = pg::slerpClamped(pg::identityQuat(), pg::identityQuat(), t);
    // The ground direction (0, -1), normalised, mapped onto (x, z).
    const pg::Vec2 ground(0.0f, -1.0f);
    crowd_.forEach<PhysicsVelocity, Translation, CharacterTag, Rotation>(
        [&](pg::ecs::Entity, PhysicsVelocity& v, Translation& pos, CharacterTag& tag,
            Rotation& rot) {
            tag.isRunning = true;
            v.linear.x = ground.x;
            v.linear.z = ground.y;
            if (!tag.isOk) {
                v.linear.y = 0.0f;
                pos.value.y = 0.0f;
            }
            rot.value = rot.value == pg::identityQuat()
                            ? upright
                            : pg::slerpClamped(rot.value, pg::identityQuat(), t);
        });
}

}  // namespace game
