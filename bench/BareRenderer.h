#pragma once
// The floor the real renderer is measured against: the scene's visible mesh renderers, culled
// as the real renderer culls them, drawn instanced (one draw per mesh, every sub-mesh in
// its first material's colour) by a flat-colour shader straight into the window at its full
// size: no light, fog, hole, shadows, effects, interface, multisampling or scaling.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/render/GLUtil.h"

namespace pg {
struct Mesh;
}

namespace bench {

class BareRenderer : public pg::Renderer {
  public:
    // The window's context must be current; `width` x `height` is its drawable size.
    BareRenderer(int width, int height);
    ~BareRenderer() override;

    void render(pg::Scene& scene) override;
    // The triangles `render` would draw now, without drawing (a cheap measure of a frame).
    long long visibleTriangles(pg::Scene& scene);
    int lastDrawCalls() const { return drawCalls_; }

  private:
    struct GpuMesh;
    struct Instance {
        pg::Mat4 model;
        pg::Vec4 color;
    };
    struct Group {
        GpuMesh* mesh = nullptr;
        std::vector<Instance> items;
    };
    // Fills `groups_` with the visible instances; returns their triangles.
    long long collect(pg::Scene& scene, pg::Mat4& viewProj);
    GpuMesh* gpuMesh(const std::shared_ptr<const pg::Mesh>& mesh);

    int width_, height_;
    pg::render::Program program_;
    GLint viewProj_ = -1;
    std::unordered_map<std::uint64_t, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<std::uint64_t, std::size_t> groupOf_;
    std::vector<Group> groups_;
    std::vector<Instance> stream_;
    pg::render::StreamBuffer instances_;
    int drawCalls_ = 0;
};

}  // namespace bench
