#pragma once
// Locks the rotation of the crowd's bodies and of the player body: their inverse
// inertia is set to zero every frame, so contacts never turn them while a rotation written
// directly to the entity still applies. Written again each frame so that a mass reset by
// anything else is locked again within one frame.
#include "platform/ecs/World.h"

namespace game {

class FreezeSystem : public pg::ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;

  private:
    pg::ecs::EntityQuery crowdLock_;
    pg::ecs::EntityQuery playerBodyLock_;
};

}  // namespace game
