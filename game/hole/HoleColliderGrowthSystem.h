#pragma once
// Keeps the hole entity's catching cylinder at the hole's size: every frame it records a
// new cylinder of radius holeSize x 0.5 - 0.05 (at least 0.1), every other property taken
// from the current one. The command is played back at the end of the simulation group,
// so the radius is in effect from the next physics step.
#include <vector>

#include "game/flow/RunState.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

class HoleColliderGrowthSystem : public pg::ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;

    static float radiusFor(float holeSize);
    // The hole's cylinder at the radius for `holeSize`; the collider as it is when it is
    // not a cylinder.
    static pg::physics::PhysicsCollider resized(const pg::physics::PhysicsCollider& current,
                                                float holeSize);

    // The run whose hole size the cylinder follows, set by the scene that owns it; with
    // none the cylinder is left as it is.
    const RunState* run = nullptr;

  private:
    pg::ecs::EndSimulationEntityCommandBufferSystem* endSimulationBuffers_ = nullptr;
    pg::ecs::EntityQuery query_;
    std::vector<pg::ecs::Entity> entities_;  // reused every frame
};

}  // namespace game
