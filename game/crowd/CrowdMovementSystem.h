#pragma once
// Makes the crowd run: every frame each crowd character gets the velocity (0, y, -1),
// is held on the ground while the hole has not caught it, and turns smoothly back to the
// identity rotation. Runs on the main thread, only while the player body entity exists.
#include "platform/ecs/World.h"

namespace game {

class CrowdMovementSystem : public pg::ecs::SystemBase {
  public:
    // The turn closes kTurnRate / 60 of the remaining angle in each frame of 1/60 s (and
    // the same turn at any other frame time).
    static constexpr float kTurnRate = 3.0f;

    void onCreate() override;
    void onUpdate() override;

  private:
    pg::ecs::EntityQuery playerBody_;
    pg::ecs::EntityQuery crowd_;
};

}  // namespace game
