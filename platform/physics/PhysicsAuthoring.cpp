/*
 * Turns authored shape and body settings into the entity components the physics systems read. The
 * shape's conversion adds the collider, and the body's adds velocity, mass and gravity factor
 * according to motion type. The two meet only in the mass properties, which read the authored
 * shape rather than the converted collider, so neither conversion has to run first.
 */
#include "platform/physics/PhysicsAuthoring.h"

#include <cmath>

#include "platform/engine/GameObject.h"

namespace pg::physics {

namespace {
// An axis with zero inertia gets inverse 0, meaning it cannot turn, instead of a division by zero.
Vec3 invert(Vec3 inertia) {
    auto inv = [](float v) { return v > 0.0f ? 1.0f / v : 0.0f; };
    return Vec3(inv(inertia.x), inv(inertia.y), inv(inertia.z));
}
}  // namespace

// A unit box of mass 1 has inertia (1 + 1) / 12 = 1/6 per axis, so each inverse is 6.
Vec3 boxInverseInertia(Vec3 size, float mass) {
    Vec3 s2 = size * size;
    return invert(Vec3(s2.y + s2.z, s2.x + s2.z, s2.x + s2.y) * (mass / 12.0f));
}

// The y axis is the cylinder's own: radius 0.5 and mass 1 give inertia 0.125 there, inverse 8.
Vec3 cylinderInverseInertia(float radius, float height, float mass) {
    float side = mass * (3.0f * radius * radius + height * height) / 12.0f;
    return invert(Vec3(side, mass * radius * radius * 0.5f, side));
}

PhysicsCollider PhysicsShapeAuthoring::collider() const {
    if (shapeType == ShapeType::Cylinder) {
        CylinderGeometry g;
        g.center = center;
        g.orientation = orientation;
        g.height = height;
        g.radius = radius;
        g.sideCount = sideCount;
        g.bevelRadius = bevelRadius;
        return PhysicsCollider::createCylinder(g, filter, material);
    }
    BoxGeometry g;
    g.center = center;
    g.orientation = orientation;
    g.size = size;
    g.bevelRadius = bevelRadius;
    return PhysicsCollider::createBox(g, filter, material);
}

void PhysicsShapeAuthoring::convert(ecs::Entity e, ecs::EntityManager& em,
                                    ecs::GameObjectConversionSystem&) {
    em.addComponent(e, collider());
}

PhysicsMass PhysicsBodyAuthoring::massProperties() const {
    // A mass of zero or less counts as 1, because inverse mass 0 would make the body kinematic.
    float m = mass > 0.0f ? mass : 1.0f;
    PhysicsMass pm;
    pm.inverseMass = 1.0f / m;
    const auto* shape =
        gameObject() ? gameObject()->getComponent<PhysicsShapeAuthoring>() : nullptr;
    if (lockRotation)
        pm.inverseInertia = Vec3(0.0f);
    else if (shape && shape->shapeType == ShapeType::Cylinder)
        pm.inverseInertia = cylinderInverseInertia(shape->radius, shape->height, m);
    else
        pm.inverseInertia = boxInverseInertia(shape ? shape->size : Vec3(1.0f), m);
    return pm;
}

void PhysicsBodyAuthoring::convert(ecs::Entity e, ecs::EntityManager& em,
                                   ecs::GameObjectConversionSystem&) {
    switch (motionType) {
        case BodyMotionType::Static:
            // Without a velocity component the entity's collider stays a static body.
            return;
        case BodyMotionType::Kinematic:
            em.addComponent(e, PhysicsVelocity{initialLinearVelocity, initialAngularVelocity});
            em.addComponent(e, PhysicsMass{0.0f, Vec3(0.0f)});
            return;
        case BodyMotionType::Dynamic:
            em.addComponent(e, PhysicsVelocity{initialLinearVelocity, initialAngularVelocity});
            em.addComponent(e, massProperties());
            em.addComponent(e, PhysicsGravityFactor{gravityFactor});
            return;
    }
}

}  // namespace pg::physics
