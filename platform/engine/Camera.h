#pragma once
#include <array>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pg {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

// What a camera can show: the six planes of its view volume (normals pointing in) and,
// when the fog takes the sky's colour, the distance from the eye beyond which everything
// is drawn in the sky's own colour.
struct ViewVolume {
    struct Plane {
        Vec3 n;
        float d;
    };
    std::array<Plane, 6> planes{};
    Vec3 eye{0.0f};
    float hiddenBeyond = std::numeric_limits<float>::infinity();

    // Whether some of the sphere can be seen.
    bool sees(Vec3 centre, float radius) const;
};

// A perspective camera looking along its object's +z. The main camera is the first live
// camera whose object is tagged "MainCamera".
class Camera : public ComponentT<Camera> {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;

    // Moves the drawn picture only (a screen shake), in the camera's own axes (x across, y
    // up): the renderer and the labels in the world draw from the moved eye, while
    // `screenPointToRay` and `worldToScreenPoint`, which aim, keep to the camera's object.
    Vec3 shake{0.0f};

    static Camera* main();

    Mat4 viewMatrix() const;
    // The view and the eye the picture is drawn from: the object's, moved by `shake`.
    Mat4 drawnViewMatrix() const;
    Vec3 drawnEye() const;
    // Where a world point shows in the drawn picture (as `worldToScreenPoint`).
    Vec3 drawnScreenPoint(Vec3 world) const;
    Mat4 projectionMatrix(float aspect) const;
    // The view volume for a screen of this aspect, with the fog of the render settings.
    ViewVolume viewVolume(float aspect) const;
    // The main camera's view volume at the screen's aspect, worked out once a frame (as
    // the camera stood at the first call); null without a main camera.
    static const ViewVolume* mainView();
    // Ray from the camera through a screen point (pixels, origin bottom-left).
    Ray screenPointToRay(Vec2 screenPoint) const;
    // Screen point (pixels, origin bottom-left) of a world point; z is the view depth.
    Vec3 worldToScreenPoint(Vec3 world) const;

  private:
    Vec3 project(const Mat4& viewMatrix, Vec3 world) const;
};

}  // namespace pg
