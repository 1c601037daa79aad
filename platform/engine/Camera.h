#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pg {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

// A perspective camera looking along its object's +z. The main camera is the first live
// camera whose object is tagged "MainCamera".
class Camera : public ComponentT<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;

    static Camera* main();

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Ray from the camera through a screen point (pixels, origin bottom-left).
    Ray screenPointToRay(Vec2 screenPoint) const;
    // Screen point (pixels, origin bottom-left) of a world point; z is the view depth.
    Vec3 worldToScreenPoint(Vec3 world) const;
};

}  // namespace pg
