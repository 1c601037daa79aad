#pragma once
// The entity physics module's systems. Each frame, in the simulation group:
// `BuildPhysicsWorld` copies every entity body into its Bullet world (pose, velocity, mass,
// gravity factor, and a new shape when the `PhysicsCollider` value changed),
// `StepPhysicsWorld` advances it by the frame's scaled time and keeps the step's trigger
// events, `ExportPhysicsWorld` writes poses and velocities back.
//
// A body is an entity with a valid `PhysicsCollider`; with `PhysicsVelocity` it moves
// (kinematic when `PhysicsMass` is missing or its inverse mass is 0), without it is
// static. One Bullet body per entity lives from the first build that sees the entity to
// the first build that does not (destroyed, collider removed or invalid) or to the end of
// the world. A replaced collider's shape is released at once.
//
// Pairs follow the collision filter; two bodies that cannot move never meet, and a pair
// without a trigger ("raise trigger events") meets only when one of them is dynamic.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace pg::physics {

// The Bullet world behind an entity world. Owned by `BuildPhysicsWorld`.
class EntityPhysicsWorld {
  public:
    EntityPhysicsWorld();
    ~EntityPhysicsWorld();
    EntityPhysicsWorld(const EntityPhysicsWorld&) = delete;
    EntityPhysicsWorld& operator=(const EntityPhysicsWorld&) = delete;

    void build(ecs::EntityManager& em);
    // One step of `dt` (none when `dt` is 0); fills `events` with the step's overlaps.
    void step(float dt, std::vector<TriggerEvent>& events);
    void exportTo(ecs::EntityManager& em, float dt);

    std::size_t bodyCount() const;
    std::size_t liveShapeCount() const;  // Bullet shapes alive
    std::size_t shapesCreated() const;   // since the world was made
    // The Bullet world itself, for inspection only (benchmarks, debugging aids): its
    // bodies and shapes belong to this world and change at every build.
    const btDiscreteDynamicsWorld& bulletWorld() const;
    // The collider value a body of this world was built from; null for any other object.
    static const PhysicsCollider* colliderOf(const btCollisionObject& body);
    Vec3 gravity{0.0f, -9.81f, 0.0f};

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class BuildPhysicsWorld : public ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
    // Made on first use, so that a system created before this one may already hold it.
    EntityPhysicsWorld& physicsWorld();

  private:
    std::unique_ptr<EntityPhysicsWorld> world_;
};

class StepPhysicsWorld : public ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;
    // The overlaps of the latest step, each pair once, in Bullet's order; empty when the
    // latest frame did not step (time scale 0).
    const std::vector<TriggerEvent>& triggerEvents() const { return events_; }
    float lastStepTime() const { return lastDt_; }

  private:
    BuildPhysicsWorld* build_ = nullptr;
    std::vector<TriggerEvent> events_;
    float lastDt_ = 0.0f;
};

class ExportPhysicsWorld : public ecs::SystemBase {
  public:
    void onCreate() override;
    void onUpdate() override;

  private:
    BuildPhysicsWorld* build_ = nullptr;
    StepPhysicsWorld* step_ = nullptr;
};

}  // namespace pg::physics
