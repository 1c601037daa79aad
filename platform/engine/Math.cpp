#include "platform/engine/Math.h"

#include <algorithm>
#include <cmath>

namespace pg {

Quat yawDegrees(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    if (glm::dot(forward, forward) < 1e-12f) return identityQuat();
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: pick any right axis.
        r = glm::cross(Vec3(1, 0, 0), f);
        if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: x, y, z axes
    return glm::normalize(glm::quat_cast(m));
}

float angleDegrees(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = angleDegrees(from, to);
    if (angle <= maxDegrees || angle < 1e-6f) return to;
    return slerpClamped(from, to, maxDegrees / angle);
}

float catchUpFraction(float fractionPerFrame, float referenceDt, float dt) {
    if (!(dt > 0.0f) || !(fractionPerFrame > 0.0f)) return 0.0f;
    if (fractionPerFrame >= 1.0f || !(referenceDt > 0.0f)) return 1.0f;
    // At the reference frame time the tuned fraction itself, not its round trip through
    // the power, so that runs at that frame time keep every bit of their motion.
    if (dt == referenceDt) return fractionPerFrame;
    return 1.0f - std::pow(1.0f - fractionPerFrame, dt / referenceDt);
}

}  // namespace pg
