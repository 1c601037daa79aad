#pragma once
// Keeps the hole entity under the player: every frame it copies the x and z of the scene
// object tagged "holeslider" onto every complete hole body, and it locks the rotation of
// every entity marked `FreezeAllTag`.
#include "platform/ecs/World.h"
#include "platform/engine/Math.h"

namespace game {

class PlayerMovementSystem : public pg::ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;

    pg::Vec3 playerBodyPosition{0.0f};  // the followed object's position this frame

  private:
    pg::ecs::EntityQuery freezeQuery_;
    pg::ecs::EntityQuery holeQuery_;
};

}  // namespace game
