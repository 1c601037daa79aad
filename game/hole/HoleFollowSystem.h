#pragma once
// Decides which crowd characters the hole catches. For every trigger event of the latest
// physics step between the hole and a character, the character is swallowed once: its
// `CharacterTag.isOk` is set (seen at once by the step's later events), its gravity
// factor becomes 7, and a falling-body box that meets only category 11 replaces its
// collider when the command buffer is played back at the end of the simulation group.
#include "game/crowd/Components.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"
#include "platform/physics/EntityPhysicsSystems.h"

namespace game {

struct SwallowTriggerJob {
    pg::ecs::ComponentLookup<HoleTag> playerBodyTag;  // read-only
    pg::ecs::ComponentLookup<pg::physics::PhysicsGravityFactor> physicsGravityFactor;
    pg::ecs::ComponentLookup<CharacterTag> allCharacterTags;
    pg::ecs::EntityCommandBuffer* entityCommandBuffer = nullptr;

    static constexpr float kSwallowedGravityFactor = 7.0f;
    // The collider of a swallowed character: a (1, 2, 1) box in category 15 that collides
    // with category 11 only, with the default material.
    static pg::physics::PhysicsCollider fallingBodyBox();

    void execute(const pg::physics::TriggerEvent& event);

  private:
    void swallow(pg::ecs::Entity character);
};

class HoleFollowSystem : public pg::ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;

    pg::physics::BuildPhysicsWorld* buildPhysicsWorld = nullptr;
    pg::physics::StepPhysicsWorld* stepPhysicsWorld = nullptr;
    pg::ecs::EndSimulationEntityCommandBufferSystem* commandBuffer = nullptr;
};

}  // namespace game
