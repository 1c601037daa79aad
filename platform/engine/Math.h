#pragma once
// Vector and rotation types of the engine. The world is left-handed: +x right, +y up,
// +z forward; the identity rotation looks along +z. A positive angle about +y turns +z
// towards +x (clockwise seen from above).
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace pg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // RGBA, 0..1

// An opaque colour from channels of 0..255.
inline Color rgb(int r, int g, int b) {
    return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, 1.0f);
}

// The tangent of half of a field of view of `degrees`, the same on every C library: single
// precision tanf rounds the last bit differently between them (glibc and the browser
// build's musl disagree at 30 degrees), which moves every ray through the screen by a hair
// and so the runs; both round the double precision result correctly.
inline float tanHalfAngle(float degrees) {
    return static_cast<float>(std::tan(static_cast<double>(glm::radians(degrees)) * 0.5));
}

inline Quat identityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation about the world vertical axis by `degrees`.
Quat yawDegrees(float degrees);
// Rotation whose +z axis looks along `forward` with `up` as up; identity for a zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Turns `from` towards `to` by at most `maxDegrees`; ends exactly on `to` when closer.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Angle between two rotations in degrees.
float angleDegrees(const Quat& a, const Quat& b);
// Spherical interpolation with t clamped to 0..1, taking the short way.
Quat slerpClamped(const Quat& a, const Quat& b, float t);

// The part of a gap to close in a frame of `dt` seconds, for a chase tuned to close
// `fractionPerFrame` of it in every frame of `referenceDt` seconds: the same motion at any
// frame time, and exactly `fractionPerFrame` at `referenceDt`. 0 for no time; 1 when the
// fraction is 1 or more.
float catchUpFraction(float fractionPerFrame, float referenceDt, float dt);
// The frame time the game's per-frame fractions were tuned at.
inline constexpr float kReferenceFrameTime = 1.0f / 60.0f;

}  // namespace pg
