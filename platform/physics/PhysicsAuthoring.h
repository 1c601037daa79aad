#pragma once
// Authoring forms of the entity physics module: put on a scene template, they give the
// converted entity its collider and its body. A shape alone makes a static body.
#include "platform/ecs/Conversion.h"
#include "platform/physics/EntityPhysics.h"

namespace pg::physics {

class PhysicsShapeAuthoring : public ComponentT<PhysicsShapeAuthoring>,
                              public ecs::IConvertGameObjectToEntity {
  public:
    ShapeType shapeType = ShapeType::Box;
    Vec3 center{0.0f};
    Quat orientation = identityQuat();
    Vec3 size{1.0f};      // box
    float height = 1.0f;  // cylinder, along its local y
    float radius = 0.5f;  // cylinder
    std::int32_t sideCount = 24;
    float bevelRadius = 0.0f;
    CollisionFilter filter;
    PhysicsMaterial material;

    PhysicsCollider collider() const;
    void convert(ecs::Entity e, ecs::EntityManager& em,
                 ecs::GameObjectConversionSystem& system) override;
};

enum class BodyMotionType : std::uint8_t { Dynamic, Kinematic, Static };

class PhysicsBodyAuthoring : public ComponentT<PhysicsBodyAuthoring>,
                             public ecs::IConvertGameObjectToEntity {
  public:
    BodyMotionType motionType = BodyMotionType::Dynamic;
    float mass = 1.0f;
    float gravityFactor = 1.0f;
    Vec3 initialLinearVelocity{0.0f};
    Vec3 initialAngularVelocity{0.0f};
    // Dynamic bodies: no turning from contacts (inverse inertia 0).
    bool lockRotation = false;

    // Mass properties of a dynamic body: inverse mass, and the inverse inertia of the
    // shape authored on the same object (a unit box when there is none).
    PhysicsMass massProperties() const;
    void convert(ecs::Entity e, ecs::EntityManager& em,
                 ecs::GameObjectConversionSystem& system) override;
};

// Inverse inertia of a solid box (full extents) or upright cylinder of the given mass.
Vec3 boxInverseInertia(Vec3 size, float mass);
Vec3 cylinderInverseInertia(float radius, float height, float mass);

}  // namespace pg::physics
