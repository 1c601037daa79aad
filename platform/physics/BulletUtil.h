#pragma once
// Conversions between the engine's glm types and Bullet's, and the parts every Bullet
// world of the game is made of. Internal to platform/physics (and the benchmarks' bare
// copy of its worlds, which must be made the same way).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "platform/engine/Math.h"

namespace pg {

inline btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// A dynamics world with its collision configuration, dispatcher, broadphase and solver,
// each the library's default.
struct BulletWorldParts {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// How a body moves: never, by its own velocity whatever it touches, or under forces.
enum class BodyMotion : std::uint8_t { Static, Kinematic, Dynamic };

// `flags` with the static, kinematic and no-response bits set for this motion and
// response; the other bits kept.
inline int motionCollisionFlags(int flags, BodyMotion motion, bool noContactResponse) {
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (motion == BodyMotion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (motion == BodyMotion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (noContactResponse) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return flags;
}

}  // namespace pg
