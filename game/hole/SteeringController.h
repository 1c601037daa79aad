#pragma once
// Drives the player's ball: pushed forward along +z at a constant speed every frame and,
// while the pointer is held, drawn sideways towards the world x under the pointer. The
// only place where input moves anything in the world.
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"

namespace game {

class SteeringController : public pg::BehaviourT<SteeringController> {
  public:
    pg::Rigidbody* rb = nullptr;     // own rigid body, looked up before the first frame
    pg::Camera* myCamera = nullptr;  // the pointer is cast through it
    // Sideways catch-up: lerpSpeed / 60 of the gap closes in each frame of 1/60 s, and the
    // same motion at any other frame time.
    float lerpSpeed = 0.0f;
    float ballSpeed = 0.0f;       // forward speed before the finish, units per second
    float bonusBallSpeed = 0.0f;  // forward speed in the bonus zone
    pg::Vec3 currentHit{0.0f};    // where the last pointer ray hit
    pg::TrailRenderer* trail = nullptr;
    bool isEmitting = true;  // while false the trail is switched off every frame

    static constexpr float kRayLength = 100.0f;

    void awake() override;
    void start() override;
    void update() override;

    void stopTrail();
    void HorizontalMovement();
    void ForwardMovement(bool inBonusZone);
};

}  // namespace game
