/*
 * Sets the ball's velocity every frame and, while the fire button is held, shifts it sideways
 * through its transform. An ending run stops the ball before trail, steering or forward speed are
 * handled. The body found in start() carries the forward motion, while steering changes x only and
 * keeps the current y and z.
 */
#include "game/hole/SteeringController.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace game {

void SteeringController::awake() {
    // A copy of a template keeps the template's pointers; a trail of the template itself
    // is this copy's own trail, found again in the copy.
    if (trail && trail->gameObject() && trail->gameObject()->isTemplate())
        trail = gameObject()->getComponentInChildren<pg::TrailRenderer>();
}

void SteeringController::start() {
    rb = gameObject()->getComponent<pg::Rigidbody>();
}

void SteeringController::update() {
    const GameManager* gm = GameManager::in(gameObject()->scene());
    // Returning early skips ForwardMovement, so the velocity set in the last frame has to be
    // zeroed here.
    if (gm && gm->run().ending) {
        if (rb) rb->setVelocity(pg::Vec3(0.0f));
        return;
    }
    if (!isEmitting) stopTrail();
    if (pg::Input::getButton("Fire1")) HorizontalMovement();
    ForwardMovement(gm && gm->run().inBonusZone);
}

void SteeringController::stopTrail() {
    if (trail) trail->emitting = false;
}

void SteeringController::HorizontalMovement() {
    if (!myCamera) return;
    pg::Ray ray = myCamera->screenPointToRay(pg::Input::mousePosition());
    pg::RaycastHit hit;
    if (!pg::Physics::raycast(ray.origin, ray.direction, hit, kRayLength)) return;
    currentHit = hit.point;
    pg::Transform& t = transform();
    pg::Vec3 p = t.position();
    // With lerpSpeed 6, a frame of 1/60 s closes 6/60 = 0.1 of the gap: a ball 2 units off moves
    // 0.2.
    const float f = pg::catchUpFraction(lerpSpeed * pg::kReferenceFrameTime,
                                        pg::kReferenceFrameTime, pg::Time::deltaTime());
    pg::Vec3 target(currentHit.x, p.y, p.z);
    t.setPosition(p + (target - p) * f);
}

void SteeringController::ForwardMovement(bool bonus) {
    float speed = bonus ? bonusBallSpeed : ballSpeed;
    if (rb) rb->setVelocity(pg::Vec3(0.0f, 0.0f, speed));
}

}  // namespace game
