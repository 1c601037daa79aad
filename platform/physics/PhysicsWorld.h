#pragma once
// The ordinary physics world of a scene, on Bullet. `install` makes one the scene's
// `ScenePhysics`; the engine then calls `step` once per fixed step. A step pushes the
// scene's changes into Bullet (new, moved, rescaled, edited or hidden colliders, rigid
// body settings and velocities), simulates, writes dynamic bodies back to their objects
// and then calls the trigger hooks of the behaviours involved.
//
// Pairs: two static colliders never meet; a pair with no trigger meets only when one of
// them is dynamic; a trigger meets moving colliders and other triggers, not static solid
// ones. Trigger overlaps are exact (penetration, not proximity) and are read afresh every
// step, so an exit is reported in the first step without overlap.
//
// A dynamic body that has come to rest sleeps until something wakes it: a move, a new
// velocity or setting, a changed pair ignore, or standing inside a trigger (which keeps it
// awake, since the ground under it may change). Kinematic bodies never sleep, so a
// trigger that should find resting bodies belongs on one. A step is split in two
// sub-steps, so that a falling body does not sink deep into a surface without thickness.
//
// The world owns every Bullet object it makes; a collider's shape is released when it is
// replaced or when the collider goes, so memory follows the number of colliders only.
#include <cstddef>
#include <memory>

#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"

class btDiscreteDynamicsWorld;

namespace pg {

class PhysicsWorld : public ScenePhysics {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Makes a world the scene's physics and registers the colliders already in it.
    static PhysicsWorld& install(Scene& scene);
    static PhysicsWorld* of(const Scene* scene);

    // Bullet steps taken by one `step`, each a part of its time.
    static constexpr int subStepsPerStep = 2;

    void step(float dt) override;
    // Pushes scene changes into Bullet; steps and queries call it themselves.
    void syncTransforms();

    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit);
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    bool isIgnoring(const Collider& a, const Collider& b) const;
    void setGravity(Vec3 g);
    Vec3 gravity() const { return gravity_; }

    // Colliders currently simulated, and Bullet shapes alive (for leak checks).
    std::size_t bodyCount() const;
    std::size_t liveShapeCount() const;
    // The Bullet world itself, for inspection only (benchmarks, debugging aids): its
    // bodies and shapes belong to this world and change at every step.
    const btDiscreteDynamicsWorld& bulletWorld() const;

    // Used by colliders and rigid bodies.
    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    bool velocityOf(const Rigidbody& rb, Vec3& linear, Vec3& angular) const;
    void pushVelocity(Rigidbody& rb);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace pg
