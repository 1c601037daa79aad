/*
 * Runs the swallow job directly inside the update, event by event, on the trigger events of the
 * physics stepper. The job sorts out which entity of a pair is the hole and which the character,
 * then changes the character through two routes: tag and gravity are written at once through the
 * lookups, the collider goes through the command buffer. The lookups and the buffer are made anew
 * for each update, so a job must not be kept for a later one.
 */
#include "game/hole/HoleFollowSystem.h"

namespace game {

using pg::ecs::Entity;
using pg::physics::PhysicsCollider;

PhysicsCollider SwallowTriggerJob::fallingBodyBox() {
    pg::physics::BoxGeometry g;
    g.center = pg::Vec3(0.0f);
    g.orientation = pg::identityQuat();
    g.size = pg::Vec3(1.0f, 2.0f, 1.0f);
    g.bevelRadius = 0.001f;
    pg::physics::CollisionFilter f;
    f.belongsTo = 1u << 15;
    // The masks are single bits: 1 << 15 puts the box in category 15 and 1 << 11 lets it meet
    // category 11.
    f.collidesWith = 1u << 11;
    f.groupIndex = 0;
    return PhysicsCollider::createBox(g, f, pg::physics::PhysicsMaterial::defaultMaterial());
}

void SwallowTriggerJob::execute(const pg::physics::TriggerEvent& event) {
    const Entity a = event.entityA;
    const Entity b = event.entityB;
    const bool holeA = playerBodyTag.hasComponent(a);
    const bool holeB = playerBodyTag.hasComponent(b);
    const bool characterA = allCharacterTags.hasComponent(a);
    const bool characterB = allCharacterTags.hasComponent(b);
    // An event does not say which side is the hole, so both orders are tested below. Pairs of the
    // same kind are dropped first, and a pair with neither tag falls through without effect.
    if (holeA && holeB) return;
    if (characterA && characterB) return;
    if (holeB && characterA) swallow(a);
    if (holeA && characterB) swallow(b);
}

void SwallowTriggerJob::swallow(Entity character) {
    CharacterTag tag = allCharacterTags[character];
    // A character overlapping the hole can show up in several events; the flag lets only the first
    // one queue a collider and set the gravity.
    if (tag.isOk) return;
    tag.isOk = true;
    // `tag` is a copy, so the flag counts for later events only once it is written back.
    allCharacterTags[character] = tag;
    entityCommandBuffer->setComponent(character, fallingBodyBox());
    // The gravity factor is optional: a character without one still gets the tag and the new
    // collider.
    if (physicsGravityFactor.hasComponent(character))
        physicsGravityFactor[character].value = kSwallowedGravityFactor;
}

void HoleFollowSystem::onCreate() {
    buildPhysicsWorld = &world().getOrCreateSystem<pg::physics::BuildPhysicsWorld>();
    stepPhysicsWorld = &world().getOrCreateSystem<pg::physics::StepPhysicsWorld>();
    commandBuffer = &world().getOrCreateSystem<pg::ecs::EndSimulationEntityCommandBufferSystem>();
}

void HoleFollowSystem::onUpdate() {
    auto& em = entityManager();
    SwallowTriggerJob job;
    job.allCharacterTags = pg::ecs::ComponentLookup<CharacterTag>(&em, false);
    job.physicsGravityFactor =
        pg::ecs::ComponentLookup<pg::physics::PhysicsGravityFactor>(&em, false);
    job.playerBodyTag = pg::ecs::ComponentLookup<HoleTag>(&em, true);
    job.entityCommandBuffer = &commandBuffer->createCommandBuffer();

    // The events of the builder's world as the stepper left it.
    (void)buildPhysicsWorld->physicsWorld();
    for (const auto& e : stepPhysicsWorld->triggerEvents()) job.execute(e);
}

}  // namespace game
