#pragma once
// Procedural low-poly models of the scene: primitives appended into one mesh with
// per-vertex colours, so a building or a figure is a single mesh (one draw per kind).
#include <memory>
#include <string>

#include "platform/engine/Render.h"

namespace game::models {

class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name);
    // Starts a new sub-mesh (drawn with the next material slot).
    MeshBuilder& subMesh();
    MeshBuilder& box(pg::Vec3 center, pg::Vec3 size, pg::Color color,
                     pg::Quat rotation = pg::identityQuat());
    MeshBuilder& cylinder(pg::Vec3 baseCenter, float radius, float height, int sides,
                          pg::Color color, float topRadius = -1.0f);
    MeshBuilder& cone(pg::Vec3 baseCenter, float radius, float height, int sides, pg::Color color) {
        return cylinder(baseCenter, radius, height, sides, color, 0.0f);
    }
    MeshBuilder& sphere(pg::Vec3 center, float radius, int rings, int segments, pg::Color color);
    // Flat horizontal quad at height y.
    MeshBuilder& quad(pg::Vec3 center, pg::Vec2 size, pg::Color color);
    // Flat upright rectangle facing +z (width along x, height along y).
    MeshBuilder& panel(pg::Vec3 center, pg::Vec2 size, pg::Color color);
    // Octahedron stretched along y (a gem).
    MeshBuilder& gem(pg::Vec3 center, float radius, float height, pg::Color color);
    // Draws `standIn` (same sub-meshes, fewer triangles) for objects farther than `beyond`
    // from the camera.
    MeshBuilder& distant(std::shared_ptr<const pg::Mesh> standIn, float beyond);
    // Draws `coarse` (same sub-meshes, fewer triangles still) instead, from the same distance,
    // where the renderer draws a small image (`beyond` is the distance when no `distant`
    // stand-in gives one).
    MeshBuilder& coarse(std::shared_ptr<const pg::Mesh> standIn, float beyond);
    std::shared_ptr<const pg::Mesh> build();

  private:
    void tri(pg::Vec3 a, pg::Vec3 b, pg::Vec3 c, pg::Color color);
    std::shared_ptr<pg::Mesh> mesh_;
};

std::shared_ptr<pg::Material> material(const std::string& name, pg::Color color);
// Attaches a renderer with one material per sub-mesh.
pg::MeshRenderer* attach(pg::GameObject* obj, std::shared_ptr<const pg::Mesh> mesh,
                         std::shared_ptr<pg::Material> mat);
using pg::rgb;

}  // namespace game::models
