#pragma once
// Gives ordinary physics objects a hole to fall into. The object that carries it sits
// where the hole is, scaled to the hole's size, with a trigger volume over the opening.
// Whenever it has moved or been rescaled, the next fixed step rebuilds the holed ground:
// the hole's outline, placed in the ground's 2D plane, becomes path 1 of the ground's 2D
// collider, and the outline minus the hole becomes the mesh of the holed ground collider.
// A collider entering the volume stops colliding with the plain ground and collides with
// the holed one; leaving, it goes back. Over the opening it has nothing under it.
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"

namespace game {

class HoleManager : public pg::BehaviourT<HoleManager> {
  public:
    pg::PolygonCollider2D* groundOutline = nullptr;     // path 0: the hole's outline
    pg::PolygonCollider2D* groundOutline2D = nullptr;   // path 0: the ground; path 1: the hole
    pg::MeshCollider* generatedMeshCollider = nullptr;  // the holed ground
    std::shared_ptr<pg::Mesh> generatedMesh;            // owned: the last rebuild's mesh
    pg::Collider* groundCollider = nullptr;             // the plain ground

    void fixedUpdate() override;
    void onTriggerEnter(pg::Collider& other) override;
    void onTriggerExit(pg::Collider& other) override;

    void cutGroundOutline();
    void buildGroundMesh();

    int rebuildCount() const { return rebuilds_; }

  private:
    int rebuilds_ = 0;
    std::vector<pg::Vec2> worldOutline_;  // kept buffers of the rebuild
    pg::Mesh spare_;
};

}  // namespace game
