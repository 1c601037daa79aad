/*
 * Catches `PnjTag` characters for holes marked `PlayerHoleTag`, with the event loop handed to the
 * job scheduler instead of being run in place. One job walks all events in sequence, which the
 * swallow-once flag relies on: an earlier event's write must be visible to the later ones. Tag and
 * gravity change through the lookups, while the collider change is recorded in a command buffer.
 * The job's handle is passed on both to the buffer's system and to this system's own dependency.
 */
#include "game/hole/HoleSystem.h"

namespace game {

using pg::ecs::Entity;
using pg::physics::PhysicsCollider;

PhysicsCollider InternalHoleTriggerSystemJob::fallingBodyBox() {
    pg::physics::BoxGeometry g;
    g.center = pg::Vec3(0.0f);
    g.orientation = pg::identityQuat();
    // The size is fixed, so every swallowed character gets the same box whatever its collider was
    // before.
    g.size = pg::Vec3(1.0f, 2.0f, 1.0f);
    g.bevelRadius = 0.001f;
    pg::physics::CollisionFilter f;
    f.belongsTo = 1u << 15;
    f.collidesWith = 1u << 11;
    f.groupIndex = 0;
    return PhysicsCollider::createBox(g, f, pg::physics::PhysicsMaterial::defaultMaterial());
}

void InternalHoleTriggerSystemJob::execute(const pg::physics::TriggerEvent& event) {
    const Entity a = event.entityA;
    const Entity b = event.entityB;
    const bool holeA = playerChefComponentTag.hasComponent(a);
    const bool holeB = playerChefComponentTag.hasComponent(b);
    const bool pnjA = allPnjTag.hasComponent(a);
    const bool pnjB = allPnjTag.hasComponent(b);
    if (holeA && holeB) return;
    if (pnjA && pnjB) return;
    // At most one of these two lines acts on a plain hole and character pair, whichever way round
    // the event lists them.
    if (holeB && pnjA) swallow(a);
    if (holeA && pnjB) swallow(b);
}

void InternalHoleTriggerSystemJob::swallow(Entity character) {
    PnjTag tag = allPnjTag[character];
    // Ends repeat events for a character already caught, before anything is queued or written.
    if (tag.isOk) return;
    tag.isOk = true;
    allPnjTag[character] = tag;
    // The collider is only recorded here, whereas the gravity below changes immediately.
    entityCommandBuffer->setComponent(character, fallingBodyBox());
    if (physicsGravityFactor.hasComponent(character))
        physicsGravityFactor[character].value = kSwallowedGravityFactor;
}

void HoleSystem::onCreate() {
    buildPhysicsWorld = &world().getOrCreateSystem<pg::physics::BuildPhysicsWorld>();
    stepPhysicsWorld = &world().getOrCreateSystem<pg::physics::StepPhysicsWorld>();
    commandBuffer = &world().getOrCreateSystem<pg::ecs::EndSimulationEntityCommandBufferSystem>();
}

void HoleSystem::onUpdate() {
    auto& em = entityManager();
    InternalHoleTriggerSystemJob job;
    // The false flag asks for write access, which swallow needs for the tag and the gravity
    // factor; the hole tag is only tested for presence.
    job.allPnjTag = pg::ecs::ComponentLookup<PnjTag>(&em, false);
    job.physicsGravityFactor =
        pg::ecs::ComponentLookup<pg::physics::PhysicsGravityFactor>(&em, false);
    job.playerChefComponentTag = pg::ecs::ComponentLookup<PlayerHoleTag>(&em, true);
    job.entityCommandBuffer = &commandBuffer->createCommandBuffer();

    // The job runs over the builder's world as the stepper left it.
    (void)buildPhysicsWorld->physicsWorld();
    const auto& events = stepPhysicsWorld->triggerEvents();
    pg::ecs::JobHandle handle = pg::ecs::Jobs::schedule(
        [&job, &events] {
            for (const auto& e : events) job.execute(e);
        },
        dependency);
    // The job records into this system's buffer, so the buffer's system is given the handle of the
    // work that fills it.
    commandBuffer->addJobHandleForProducer(handle);
    dependency = handle;
}

}  // namespace game
