/*
 * Turns the run's hole size into a cylinder radius and queues a rebuilt collider for every hole
 * entity that has a cylinder. The components are only read during the loop; the replacements go
 * through the end-of-simulation command buffer fetched in onCreate, which has to run before the
 * first update.
 */
#include "game/hole/HoleColliderGrowthSystem.h"

#include "game/crowd/Components.h"

namespace game {

using pg::physics::PhysicsCollider;

float HoleColliderGrowthSystem::radiusFor(float holeSize) {
    float r = holeSize * 0.5f - 0.05f;
    // Size 2 gives 0.95. Sizes below about 0.3 would fall under the floor, and size 0 would give a
    // negative radius, so they get 0.1.
    return r > 0.1f ? r : 0.1f;
}

PhysicsCollider HoleColliderGrowthSystem::resized(const PhysicsCollider& current, float holeSize) {
    if (current.type != pg::physics::ShapeType::Cylinder) return current;
    pg::physics::CylinderGeometry g = current.cylinder;
    g.radius = radiusFor(holeSize);
    return PhysicsCollider::createCylinder(g, current.filter, current.material);
}

void HoleColliderGrowthSystem::onCreate() {
    endSimulationBuffers_ =
        &world().getOrCreateSystem<pg::ecs::EndSimulationEntityCommandBufferSystem>();
    query_ = entityManager().createQuery<HoleTag, PhysicsCollider>();
    requireForUpdate(query_);
}

void HoleColliderGrowthSystem::onUpdate() {
    if (!run) return;
    pg::ecs::EntityCommandBuffer& ecb = endSimulationBuffers_->createCommandBuffer();
    const float holeSize = run->holeSize;
    query_.toEntityArray(entities_);
    auto& em = entityManager();
    for (pg::ecs::Entity e : entities_) {
        const PhysicsCollider& current = em.getComponent<PhysicsCollider>(e);
        // Skipping here avoids queuing a command that would only write the same collider back.
        if (current.type != pg::physics::ShapeType::Cylinder) continue;
        ecb.setComponent(e, resized(current, holeSize));
    }
}

}  // namespace game
