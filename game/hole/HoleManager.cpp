#include "game/hole/HoleManager.h"

#include <vector>

namespace game {

void HoleManager::fixedUpdate() {
    pg::Transform& t = transform();
    if (!t.hasChanged) return;
    t.hasChanged = false;
    if (!groundOutline || !groundOutline2D || !generatedMeshCollider) return;
    pg::Vec3 p = t.position();
    pg::Transform& hole = groundOutline->transform();
    hole.setPosition(pg::Vec3(p.x, p.z, 0.0f));
    hole.setLocalScale(t.localScale());
    cutGroundOutline();
    buildGroundMesh();
}

void HoleManager::cutGroundOutline() {
    if (groundOutline->pathCount() == 0) return;
    const std::vector<pg::Vec2>& outline = groundOutline->getPath(0);
    // Built in a kept buffer and copied into the path's own: no allocation once warm.
    std::vector<pg::Vec2>& world = worldOutline_;
    world.clear();
    const pg::Transform& t = groundOutline->transform();
    for (pg::Vec2 p : outline) {
        pg::Vec3 w = t.transformPoint(pg::Vec3(p.x, p.y, 0.0f));
        world.emplace_back(w.x, w.y);
    }
    groundOutline2D->setPathCount(2);
    groundOutline2D->setPath(1, std::span<const pg::Vec2>(world));
}

void HoleManager::buildGroundMesh() {
    // The old mesh goes before the new one is made: one generated mesh at a time. When
    // nothing else holds it, its buffers are handed on to the new one.
    pg::Mesh* recycle = nullptr;
    if (generatedMesh) {
        if (generatedMeshCollider->sharedMesh == generatedMesh)
            generatedMeshCollider->sharedMesh = nullptr;
        if (generatedMesh.use_count() == 1) {
            spare_ = std::move(*generatedMesh);
            recycle = &spare_;
        }
        generatedMesh.reset();
    }
    generatedMesh = groundOutline2D->createMesh(true, true, recycle);
    generatedMeshCollider->sharedMesh = generatedMesh;
    ++rebuilds_;
}

void HoleManager::onTriggerEnter(pg::Collider& other) {
    if (groundCollider) pg::Physics::ignoreCollision(other, *groundCollider, true);
    if (generatedMeshCollider) pg::Physics::ignoreCollision(other, *generatedMeshCollider, false);
    pg::GameObject* obj = other.gameObject();
    if (obj && obj->compareTag("Enemi"))
        if (pg::Rigidbody* rb = obj->getComponent<pg::Rigidbody>())
            rb->constraints = pg::RigidbodyConstraints::None;
}

void HoleManager::onTriggerExit(pg::Collider& other) {
    if (groundCollider) pg::Physics::ignoreCollision(other, *groundCollider, false);
    if (generatedMeshCollider) pg::Physics::ignoreCollision(other, *generatedMeshCollider, true);
}

}  // namespace game
