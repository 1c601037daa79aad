#pragma once
// Components of the entity physics module. A body is an entity with a `PhysicsCollider`
// (static), plus `PhysicsVelocity` and `PhysicsMass` (dynamic, or kinematic with an
// inverse mass of 0), and optionally `PhysicsGravityFactor`.
//
// Colliders are values: "creating a new shape" makes a new `PhysicsCollider` value, and
// setting it on the entity replaces the body's shape at the next build. The Bullet shape
// behind it is owned by the physics world and released when replaced, so a collider that
// is replaced every frame costs no memory over time.
#include <cstdint>
#include <vector>

#include "platform/ecs/Entity.h"
#include "platform/engine/Math.h"

namespace pg::physics {

// A pair collides iff (A.belongsTo & B.collidesWith) && (B.belongsTo & A.collidesWith).
struct CollisionFilter {
    std::uint32_t belongsTo = 0xffffffffu;
    std::uint32_t collidesWith = 0xffffffffu;
    std::int32_t groupIndex = 0;
    bool operator==(const CollisionFilter&) const = default;
};

enum class CollisionResponse : std::uint8_t {
    Collide,             // solid contacts, no events
    RaiseTriggerEvents,  // no contact response; overlaps are reported as trigger events
    None,
};

struct PhysicsMaterial {
    float friction = 0.5f;
    float restitution = 0.0f;
    CollisionResponse response = CollisionResponse::Collide;
    bool operator==(const PhysicsMaterial&) const = default;
    static PhysicsMaterial defaultMaterial() { return {}; }
};

struct BoxGeometry {
    Vec3 center{0.0f};
    Quat orientation = identityQuat();
    Vec3 size{1.0f};  // full extents
    float bevelRadius = 0.0f;
    bool operator==(const BoxGeometry&) const = default;
};

// Upright along its local y axis.
struct CylinderGeometry {
    Vec3 center{0.0f};
    Quat orientation = identityQuat();
    float height = 1.0f;
    float radius = 0.5f;
    std::int32_t sideCount = 24;
    float bevelRadius = 0.0f;
    bool operator==(const CylinderGeometry&) const = default;
};

enum class ShapeType : std::uint8_t { None, Box, Cylinder };

struct PhysicsCollider {
    ShapeType type = ShapeType::None;
    BoxGeometry box;
    CylinderGeometry cylinder;
    CollisionFilter filter;
    PhysicsMaterial material;

    bool isValid() const { return type != ShapeType::None; }
    bool operator==(const PhysicsCollider&) const = default;

    static PhysicsCollider createBox(const BoxGeometry& g, const CollisionFilter& f = {},
                                     const PhysicsMaterial& m = {}) {
        PhysicsCollider c;
        c.type = ShapeType::Box;
        c.box = g;
        c.filter = f;
        c.material = m;
        return c;
    }
    static PhysicsCollider createCylinder(const CylinderGeometry& g, const CollisionFilter& f = {},
                                          const PhysicsMaterial& m = {}) {
        PhysicsCollider c;
        c.type = ShapeType::Cylinder;
        c.cylinder = g;
        c.filter = f;
        c.material = m;
        return c;
    }
};

struct PhysicsVelocity {
    Vec3 linear{0.0f};
    Vec3 angular{0.0f};
};

struct PhysicsMass {
    float inverseMass = 1.0f;   // 0: kinematic
    Vec3 inverseInertia{1.0f};  // (0,0,0): rotation locked
};

struct PhysicsGravityFactor {
    float value = 1.0f;
};

// One overlap between a trigger body and another body in the latest step.
struct TriggerEvent {
    ecs::Entity entityA;
    ecs::Entity entityB;
};

}  // namespace pg::physics
