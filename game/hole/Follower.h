#pragma once
// The follower: every frame it turns towards its target in the horizontal plane (at most
// `turnDegreesPerSecond`) and walks forward along its own facing, faster the farther
// behind it is. Its pace scales with the speed value of the game manager, the value the
// speed upgrade raises, times its own `pace`: at a higher pace it trails closer and takes
// a sideways move of its target sooner.
#include "platform/engine/GameObject.h"

namespace game {

class Follower : public pg::BehaviourT<Follower> {
  public:
    pg::GameObject* Player = nullptr;  // the target
    float pace = 1.0f;
    float turnDegreesPerSecond = 15.0f * 20.0f;  // at most
    // Forward speed at distance d for a given speed value: 0 closer than 0.2, else the
    // distances 0.1..0.8 mapped linearly onto 0..speed value, not clamped above.
    static float speedAt(float distance, float speedValue);

    void update() override;
};

}  // namespace game
