#pragma once
// Low-poly meshes made of primitives (boxes, cylinders, spheres, flat quads, gems) appended
// into one mesh with per-vertex colours, flat-shaded, so that a whole model is one mesh and
// one draw. Every triangle faces away from its primitive's inside.
#include <memory>
#include <string>

#include "platform/engine/Render.h"

namespace pg {

class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name);
    // Starts a new sub-mesh (drawn with the next material slot).
    MeshBuilder& subMesh();
    MeshBuilder& box(Vec3 center, Vec3 size, Color color, Quat rotation = identityQuat());
    MeshBuilder& cylinder(Vec3 baseCenter, float radius, float height, int sides, Color color,
                          float topRadius = -1.0f);
    MeshBuilder& cone(Vec3 baseCenter, float radius, float height, int sides, Color color) {
        return cylinder(baseCenter, radius, height, sides, color, 0.0f);
    }
    MeshBuilder& sphere(Vec3 center, float radius, int rings, int segments, Color color);
    // Flat horizontal quad at height y.
    MeshBuilder& quad(Vec3 center, Vec2 size, Color color);
    // Flat upright rectangle facing +z (width along x, height along y).
    MeshBuilder& panel(Vec3 center, Vec2 size, Color color);
    // Octahedron stretched along y (a gem).
    MeshBuilder& gem(Vec3 center, float radius, float height, Color color);
    // Draws `standIn` (same sub-meshes, fewer triangles) for objects farther than `beyond`
    // from the camera.
    MeshBuilder& distant(std::shared_ptr<const Mesh> standIn, float beyond);
    // Draws `coarse` (same sub-meshes, fewer triangles still) instead, from the same distance,
    // where the renderer draws a small image (`beyond` is the distance when no `distant`
    // stand-in gives one).
    MeshBuilder& coarse(std::shared_ptr<const Mesh> standIn, float beyond);
    std::shared_ptr<const Mesh> build();

  private:
    void tri(Vec3 a, Vec3 b, Vec3 c, Color color);
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace pg
