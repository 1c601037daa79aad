/*
 * Draws a scene's visible meshes with one instanced call per mesh and a single flat colour per
 * instance. collect culls the objects and sorts the survivors into groups by mesh, uploading a
 * mesh through gpuMesh when it first appears. render then lays the groups end to end in one
 * instance buffer and draws them in that same order, on which the buffer offsets depend. Groups
 * and buffers are kept between frames to reuse their memory, while their contents are rebuilt by
 * each collect.
 */
#include "bench/BareRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"

namespace bench {

namespace {

// An attribute holds at most four floats, so the model matrix arrives as four columns in locations
// 1 to 4. Locations and order must match gpuMesh and the pointers set in render.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 iM0;
layout(location = 2) in vec4 iM1;
layout(location = 3) in vec4 iM2;
layout(location = 4) in vec4 iM3;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
flat out vec4 vColor;
void main() {
    vColor = iColor;
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

const char* kFragment = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace

struct BareRenderer::GpuMesh {
    std::weak_ptr<const pg::Mesh> source;
    pg::render::VertexArray vao;
    pg::render::Buffer vbo, ibo;
    GLsizei indexCount = 0;
    pg::Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

BareRenderer::BareRenderer(int width, int height)
    : width_(width), height_(height), program_(kVertex, kFragment) {
    viewProj_ = program_.uniform("uViewProj");
}

BareRenderer::~BareRenderer() = default;

// Uploads once per mesh id and then answers from the cache, so later changes to a mesh under the
// same id are not seen. The pointer stays valid when the map grows, and groups keep it.
BareRenderer::GpuMesh* BareRenderer::gpuMesh(const std::shared_ptr<const pg::Mesh>& mesh) {
    auto it = meshes_.find(mesh->id);
    if (it != meshes_.end()) return it->second.get();
    auto g = std::make_unique<GpuMesh>();
    g->source = mesh;
    std::vector<std::uint32_t> indices = mesh->indices;
    // A mesh without indices is drawn in vertex order: three positions get 0, 1, 2. Every draw can
    // then use the indexed call.
    if (indices.empty())
        for (std::uint32_t i = 0; i < mesh->positions.size(); ++i) indices.push_back(i);
    g->indexCount = static_cast<GLsizei>(indices.size());
    g->boundsMin = mesh->boundsMin;
    g->boundsMax = mesh->boundsMax;
    glBindVertexArray(g->vao.id);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo.id);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->positions.size() * sizeof(pg::Vec3)),
                 mesh->positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(pg::Vec3), nullptr);
    // The vertex array remembers this binding, so it has to be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo.id);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The instance attributes advance once per instance, not per vertex. Their pointers are left
    // to render, since they change with each frame's layout.
    for (GLuint loc = 1; loc <= 5; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    GpuMesh* raw = g.get();
    meshes_.emplace(mesh->id, std::move(g));
    return raw;
}

long long BareRenderer::collect(pg::Scene& scene, pg::Mat4& viewProj) {
    // Cleared before the camera check, so that without a camera nothing from the last frame is
    // drawn again. clear keeps the capacity of the item lists.
    for (Group& g : groups_) g.items.clear();
    groupOf_.clear();
    std::size_t used = 0;
    const pg::Camera* camera = pg::Camera::main();
    if (!camera) return 0;
    const float aspect = static_cast<float>(pg::Screen::width()) /
                         static_cast<float>(std::max(1, pg::Screen::height()));
    viewProj = camera->projectionMatrix(aspect) * camera->viewMatrix();
    const pg::ViewVolume seen = camera->viewVolume(aspect);
    long long triangles = 0;
    scene.forEachObject([&](pg::GameObject& o) {
        const pg::MeshRenderer* r = o.getComponent<pg::MeshRenderer>();
        if (!r || !r->enabled || !r->mesh || !o.activeInHierarchy()) return;
        const pg::Mat4 model = o.transform().localToWorldMatrix();
        GpuMesh* gpu = gpuMesh(r->mesh);
        // The real renderer's bounding-sphere test.
        const pg::Vec3 centre(model * pg::Vec4((gpu->boundsMin + gpu->boundsMax) * 0.5f, 1.0f));
        // The lengths of the matrix columns are the scale along each axis. Half extents of (1, 2,
        // 2) at scale 2 become (2, 4, 4), a radius of 6, plus the small margin.
        const pg::Vec3 axes(glm::length(pg::Vec3(model[0])), glm::length(pg::Vec3(model[1])),
                            glm::length(pg::Vec3(model[2])));
        const float radius = glm::length((gpu->boundsMax - gpu->boundsMin) * 0.5f * axes) + 0.01f;
        if (!seen.sees(centre, radius)) return;
        // The real renderer's choice of the distant stand-in.
        const pg::Mesh* drawn = r->mesh.get();
        // Culling has already been decided with the full mesh's bounds; only what is drawn and
        // counted changes here.
        if (drawn->distant &&
            glm::length(centre - camera->transform().position()) > drawn->distantBeyond) {
            gpu = gpuMesh(drawn->distant);
            drawn = drawn->distant.get();
        }
        // A new id takes the next free group: ids 7, 9, 7 go to groups 0, 1, 0. Indices are stored
        // because emplace_back may move the groups.
        auto [it, inserted] = groupOf_.try_emplace(drawn->id, used);
        if (inserted) {
            if (used == groups_.size()) groups_.emplace_back();
            groups_[used++].mesh = gpu;
        }
        const pg::Color colour = r->materials.empty() || !r->materials.front()
                                     ? pg::Color(1.0f)
                                     : r->materials.front()->color;
        groups_[it->second].items.push_back({model, colour});
        triangles += gpu->indexCount / 3;
    });
    return triangles;
}

// Draws nothing, yet needs the GL context, because collect may upload meshes.
long long BareRenderer::visibleTriangles(pg::Scene& scene) {
    pg::Mat4 viewProj(1.0f);
    return collect(scene, viewProj);
}

void BareRenderer::render(pg::Scene& scene) {
    pg::Mat4 viewProj(1.0f);
    collect(scene, viewProj);
    stream_.clear();
    for (const Group& g : groups_) stream_.insert(stream_.end(), g.items.begin(), g.items.end());
    instances_.upload(GL_ARRAY_BUFFER, stream_.data(), stream_.size() * sizeof(Instance));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // Scissor and write masks also limit glClear, so they are reset before it, along with other
    // state that earlier drawing may have left.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const pg::Color sky = pg::RenderSettings::skyMaterial ? pg::RenderSettings::skyMaterial->color
                                                          : pg::RenderSettings::fogColor;
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program_.use();
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    drawCalls_ = 0;
    std::size_t offset = 0;
    for (const Group& g : groups_) {
        // Groups beyond those used this frame are still in the list, empty and with an old mesh
        // pointer.
        if (g.items.empty()) continue;
        glBindVertexArray(g.mesh->vao.id);
        glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
        // An instance is five vec4, 80 bytes. After a group of 3 the next starts at byte 240, with
        // its colour at 304. The pointers are moved for each group because GL 3.3 has no base
        // instance for the draw call.
        const std::size_t base = offset * sizeof(Instance);
        for (GLuint c = 0; c < 5; ++c)
            glVertexAttribPointer(1 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + c * sizeof(pg::Vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.items.size()));
        ++drawCalls_;
        offset += g.items.size();
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace bench
