#pragma once
// Colliders and rigid bodies of the ordinary physics world (the scene's `PhysicsWorld`,
// PhysicsWorld.h), the 2D polygon collider used as geometry, and the scene queries.
//
// Every collider is one body of the world. Its object's pose (and lossy scale) places it;
// a collider on an object that also carries a `Rigidbody` is simulated by that body
// (dynamic or kinematic) and writes the result back to the object after each step. Any
// other collider is static but follows its object when the object is moved. One collider
// per rigid body: further colliders on a rigid body's object follow it like static ones.
//
// Colliders register with the scene's physics world when they are attached; templates
// never simulate. A collider goes with its object; its Bullet data goes with it.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"

namespace pg {

class PhysicsWorld;
class Rigidbody;

// What a collider's body is made of, in the collider's own space before scaling. The
// world compares it (with the object's scale) between steps and rebuilds the shape when
// it changed, so editing a collider's fields at run time takes effect at the next step.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};      // box: full extents
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule: end to end, caps included
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    MeshPtr mesh;         // mesh collider
    bool convex = false;  // mesh collider: use the convex hull
    bool operator==(const ColliderShape& o) const {
        return kind == o.kind && center == o.center && size == o.size && radius == o.radius &&
               height == o.height && direction == o.direction && mesh == o.mesh &&
               convex == o.convex;
    }
};

class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& o)
        : Component(o),
          isTrigger(o.isTrigger),
          enabled(o.enabled),
          hitByRaycasts(o.hitByRaycasts) {}
    ~Collider() override;

    // A trigger has no contact response; overlaps with it are reported to the behaviours
    // of both objects (enter, stay every step, exit).
    bool isTrigger = false;
    bool enabled = true;
    // Scene queries skip a collider that clears this (and every trigger while
    // `Physics::queriesHitTriggers` is clear).
    bool hitByRaycasts = true;

    virtual ColliderShape shape() const = 0;
    // The rigid body that simulates this collider, if any.
    Rigidbody* attachedRigidbody() const;

    void onAttached() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

template <class Derived>
using ColliderT = ComponentT<Derived, Collider>;

class BoxCollider : public ColliderT<BoxCollider> {
  public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    ColliderShape shape() const override;
};

class SphereCollider : public ColliderT<SphereCollider> {
  public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    ColliderShape shape() const override;
};

class CapsuleCollider : public ColliderT<CapsuleCollider> {
  public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ColliderShape shape() const override;
};

// A triangle mesh in the object's space. Replacing `sharedMesh` replaces the body's shape
// at the next step (or query); the old shape is released then.
class MeshCollider : public ColliderT<MeshCollider> {
  public:
    MeshPtr sharedMesh;
    bool convex = false;
    ColliderShape shape() const override;
};

enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
inline bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// Makes the first collider of its object a simulated body. Fields are read at every
// step; velocities written here reach the body at once.
class Rigidbody : public ComponentT<Rigidbody> {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass = 1.0f;
    bool useGravity = true;
    // Moved only by its object's transform; pushes dynamic bodies, is not pushed.
    bool isKinematic = false;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    void onAttached() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    bool velocityDirty_ = false;  // set since the last step
};

// A polygon collider in its object's 2D plane (local x, y). It is geometry only: it does
// not take part in the 3D world. Paths are closed polygons; path 0 is the outline, later
// paths are cut out of it.
class PolygonCollider2D : public ComponentT<PolygonCollider2D> {
  public:
    Vec2 offset{0.0f};

    int pathCount() const { return static_cast<int>(paths_.size()); }
    void setPathCount(int n);
    const std::vector<Vec2>& getPath(int i) const { return paths_[static_cast<std::size_t>(i)]; }
    void setPath(int i, std::vector<Vec2> points);
    // Same, copied into the path's own storage (no allocation when it has room).
    void setPath(int i, std::span<const Vec2> points);
    // Local 2D point (with `offset`) to world space.
    Vec3 pointToWorld(Vec2 p) const;

    // Triangles of path 0 minus every later path, in the 2D plane (z = 0), counter-
    // clockwise seen from +z. With `useBodyPosition` / `useBodyRotation` the object's world
    // position and rotation are applied; the object's scale always is. Holes that cross
    // the outline are clipped. Returns an empty mesh when nothing is left. Every call makes
    // a new mesh; `recycle`, a mesh about to go that nothing else uses, hands its buffers
    // over to it (and is left empty), so that rebuilding a mesh every step allocates
    // nothing once warm.
    std::shared_ptr<Mesh> createMesh(bool useBodyPosition, bool useBodyRotation,
                                     Mesh* recycle = nullptr) const;

  private:
    std::vector<std::vector<Vec2>> paths_;
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

// Queries and pair settings of the active scene's physics world.
class Physics {
  public:
    // Nearest hit along the ray within `maxDistance`; false when nothing is hit or the
    // scene has no physics world.
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance);
    // Stops (or restores) contacts and trigger reports between two colliders until
    // changed again.
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool getIgnoreCollision(const Collider& a, const Collider& b);
    static inline bool queriesHitTriggers = false;
};

}  // namespace pg
