/*
 * Works out the matrices, view volume and screen conversions of a left-handed perspective camera.
 * World points pass through a view matrix and the projection to normalised coordinates and then to
 * pixels; rays take the inverse path. Aiming and culling use the object's own position, while the
 * drawn variants add the shake. Screen conversions read the current screen size on each call.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace pg {

Camera* Camera::main() {
    Scene* s = SceneManager::activeScene();
    if (!s) return nullptr;
    // The filter passes over tagged objects that carry no camera.
    GameObject* o = s->findWithTag(
        "MainCamera", [](const GameObject& g) { return g.getComponent<Camera>() != nullptr; });
    return o ? o->getComponent<Camera>() : nullptr;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = gameObject()->transform();
    Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Vec3 Camera::drawnEye() const {
    const Transform& t = gameObject()->transform();
    return t.position() + t.right() * shake.x + t.up() * shake.y + t.forward() * shake.z;
}

Mat4 Camera::drawnViewMatrix() const {
    const Transform& t = gameObject()->transform();
    const Vec3 eye = drawnEye();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // glm::perspectiveLH_NO, with its tangent taken the same way on every platform.
    const float tanHalf = tanHalfAngle(fieldOfView);
    Mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect * tanHalf);
    m[1][1] = 1.0f / tanHalf;
    // This row and the next map depth to -1 at the near plane and 1 at the far one. With clips 0.1
    // and 200, depth 0.1 gives (20.01 - 40) / 199.9 = -0.1, which divided by w = 0.1 is -1.
    m[2][2] = (farClip + nearClip) / (farClip - nearClip);
    // Puts the view depth in clip w, so the later division by w makes distant things smaller.
    m[2][3] = 1.0f;
    m[3][2] = -(2.0f * farClip * nearClip) / (farClip - nearClip);
    return m;
}

bool ViewVolume::sees(Vec3 centre, float radius) const {
    for (const Plane& p : planes)
        if (glm::dot(p.n, centre) + p.d < -radius) return false;
    return glm::length(centre - eye) - radius <= hiddenBeyond;
}

ViewVolume Camera::viewVolume(float aspect) const {
    const Mat4 m = projectionMatrix(aspect) * viewMatrix();
    // Rows of the combined matrix (glm is column-major).
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x, y, z <= w in clip space; each sum or difference is one of
    // those six tests as a plane, in the order left, right, bottom, top, near, far.
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    ViewVolume v;
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(p[i]));
        // Dividing by the normal's length makes the plane test a world distance, which `sees`
        // compares with a radius.
        v.planes[static_cast<std::size_t>(i)] = {Vec3(p[i]) / len, p[i].w / len};
    }
    v.eye = gameObject()->transform().position();
    if (RenderSettings::fogFollowsSky && RenderSettings::skyMaterial &&
        RenderSettings::fogEnd > RenderSettings::fogStart)
        v.hiddenBeyond = RenderSettings::fogEnd;
    return v;
}

// The result points to static storage that a later frame overwrites, so don't keep it. A missing
// camera is remembered too: one added after the first call is not noticed until the next frame.
const ViewVolume* Camera::mainView() {
    static ViewVolume view;
    static std::uint64_t frame = 0;  // serials start at 1
    static bool found = false;
    if (frame != Time::frameSerial()) {
        frame = Time::frameSerial();
        Camera* c = main();
        found = c != nullptr;
        if (found)
            view = c->viewVolume(static_cast<float>(Screen::width()) /
                                 static_cast<float>(std::max(1, Screen::height())));
    }
    return found ? &view : nullptr;
}

Ray Camera::screenPointToRay(Vec2 p) const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    // Pixels to the -1 to 1 range: on a screen 800 wide, x = 600 gives 0.5.
    Vec2 ndc((p.x / w) * 2.0f - 1.0f, (p.y / h) * 2.0f - 1.0f);
    Mat4 inv = glm::inverse(projectionMatrix(w / h) * viewMatrix());
    Vec4 nearP = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farP = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 a = Vec3(nearP) / nearP.w;
    Vec3 b = Vec3(farP) / farP.w;
    // The ray starts on the near plane, not at the eye.
    return Ray{a, glm::normalize(b - a)};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return project(viewMatrix(), world);
}

Vec3 Camera::drawnScreenPoint(Vec3 world) const {
    return project(drawnViewMatrix(), world);
}

Vec3 Camera::project(const Mat4& viewMatrix, Vec3 world) const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    Vec4 view = viewMatrix * Vec4(world, 1.0f);
    Vec4 clip = projectionMatrix(w / h) * view;
    Vec3 ndc = Vec3(clip) / clip.w;
    // z is the view depth, not the normalised one, so a negative z tells the caller that the point
    // is behind the camera, where x and y come out mirrored.
    return Vec3((ndc.x + 1.0f) * 0.5f * w, (ndc.y + 1.0f) * 0.5f * h, view.z);
}

}  // namespace pg
