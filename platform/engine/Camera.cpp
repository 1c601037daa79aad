#include "platform/engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"

namespace pg {

Camera* Camera::main() {
    Scene* s = SceneManager::activeScene();
    if (!s) return nullptr;
    GameObject* o = s->findWithTag(
        "MainCamera", [](const GameObject& g) { return g.getComponent<Camera>() != nullptr; });
    return o ? o->getComponent<Camera>() : nullptr;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = gameObject()->transform();
    Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 p) const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    Vec2 ndc((p.x / w) * 2.0f - 1.0f, (p.y / h) * 2.0f - 1.0f);
    Mat4 inv = glm::inverse(projectionMatrix(w / h) * viewMatrix());
    Vec4 nearP = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farP = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 a = Vec3(nearP) / nearP.w;
    Vec3 b = Vec3(farP) / farP.w;
    return Ray{a, glm::normalize(b - a)};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    Vec4 view = viewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = projectionMatrix(w / h) * view;
    Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x + 1.0f) * 0.5f * w, (ndc.y + 1.0f) * 0.5f * h, view.z);
}

}  // namespace pg
