#include "platform/render/GLRenderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/GUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/Effects.h"
#include "platform/render/GLUtil.h"
#include "platform/render/Shaders.h"
#include "platform/render/UIPass.h"
#include "platform/render/Window.h"

namespace pg::render {

namespace {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
    float slot;
};

constexpr int kSlots = 4;

struct Instance {
    Mat4 model;
    Vec4 colors[kSlots];
};

// Consecutive sub-meshes drawn by one call, each with its own colour slot.
struct DrawGroup {
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint32_t firstSubMesh = 0, slots = 1;
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    VertexArray vao;
    Buffer vbo, ibo;
    std::vector<DrawGroup> groups;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// What a material slot looks like apart from its colour, which travels per instance.
struct SlotLook {
    Vec3 emission{0.0f};
    float pattern = 0.0f;
    Vec4 patternColor{0.0f};
    int unlit = 0;
    bool operator==(const SlotLook&) const = default;
};

SlotLook lookOf(const Material& m) {
    SlotLook l;
    l.emission = Vec3(m.emission);
    l.pattern = m.pattern;
    l.patternColor = m.pattern > 0.0f ? m.patternColor : Vec4(0.0f);
    l.unlit = m.unlit ? 1 : 0;
    return l;
}

struct BatchKey {
    std::uint64_t mesh = 0;
    std::uint32_t group = 0;
    bool outsideHole = false;
    bool transparent = false;
    SlotLook looks[kSlots];
    bool operator==(const BatchKey& o) const {
        if (mesh != o.mesh || group != o.group || outsideHole != o.outsideHole ||
            transparent != o.transparent)
            return false;
        for (int i = 0; i < kSlots; ++i)
            if (!(looks[i] == o.looks[i])) return false;
        return true;
    }
};
struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const {
        std::size_t h = std::hash<std::uint64_t>()(k.mesh);
        auto mixIn = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mixIn(k.group * 4u + (k.outsideHole ? 2u : 0u) + (k.transparent ? 1u : 0u));
        for (const SlotLook& l : k.looks) {
            mixIn(std::hash<float>()(l.pattern + l.emission.r * 3.0f + l.emission.g * 5.0f +
                                     l.emission.b * 7.0f + l.patternColor.r * 11.0f));
            mixIn(static_cast<std::size_t>(l.unlit));
        }
        return h;
    }
};

struct Batch {
    BatchKey key;
    GpuMesh* gpu = nullptr;
    DrawGroup group;
    float sortDepth = 0.0f;
    std::vector<Instance> items;
    std::size_t offset = 0;  // first instance in the frame's instance stream
};

std::shared_ptr<Mesh> makeDisc(int sides, Color color, Color edge) {
    auto m = std::make_shared<Mesh>();
    m->name = "disc";
    m->positions.push_back(Vec3(0.0f));
    m->normals.push_back(Vec3(0, 1, 0));
    m->colors.push_back(color);
    for (int i = 0; i <= sides; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        m->positions.push_back(Vec3(std::sin(a), 0.0f, std::cos(a)));
        m->normals.push_back(Vec3(0, 1, 0));
        m->colors.push_back(edge);
    }
    for (int i = 1; i <= sides; ++i)
        m->indices.insert(m->indices.end(),
                          {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
    m->subMeshes.push_back({0, static_cast<std::uint32_t>(m->indices.size())});
    m->boundsMin = Vec3(-1, 0, -1);
    m->boundsMax = Vec3(1, 0, 1);
    return m;
}

// The inside of the hole: a unit-radius open cylinder from y 0 down to y −1 and its floor,
// dark at the rim and black at depth.
std::shared_ptr<Mesh> makeHoleWalls(int sides) {
    auto m = std::make_shared<Mesh>();
    m->name = "hole-walls";
    // Fractions of the depth: the rim, a band just below it, the visible throat, the floor.
    const float levels[] = {0.0f, -0.012f, -0.1f, -0.3f, -1.0f};
    const Color shades[] = {{0.30f, 0.25f, 0.40f, 1.0f},
                            {0.17f, 0.14f, 0.24f, 1.0f},
                            {0.05f, 0.04f, 0.08f, 1.0f},
                            {0.01f, 0.01f, 0.02f, 1.0f},
                            {0.0f, 0.0f, 0.0f, 1.0f}};
    constexpr int kLevels = 5;
    for (int l = 0; l < kLevels; ++l)
        for (int i = 0; i <= sides; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            Vec3 d(std::sin(a), 0.0f, std::cos(a));
            m->positions.push_back(d + Vec3(0, levels[l], 0));
            m->normals.push_back(-d);
            m->colors.push_back(shades[l]);
        }
    const auto ring = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t l = 0; l + 1 < static_cast<std::uint32_t>(kLevels); ++l)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
            std::uint32_t a = l * ring + i, b = a + 1, c = a + ring, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    auto centre = static_cast<std::uint32_t>(m->positions.size());
    m->positions.push_back(Vec3(0, -1, 0));
    m->normals.push_back(Vec3(0, 1, 0));
    m->colors.push_back(shades[kLevels - 1]);
    const std::uint32_t last = (kLevels - 1) * ring;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i)
        m->indices.insert(m->indices.end(), {centre, last + i, last + i + 1});
    m->subMeshes.push_back({0, static_cast<std::uint32_t>(m->indices.size())});
    m->boundsMin = Vec3(-1, -1, -1);
    m->boundsMax = Vec3(1, 0, 1);
    return m;
}

constexpr float kHoleDepth = 12.0f;

}  // namespace

struct GLRenderer::Impl {
    Window& window;
    Options options;
    Program meshProgram, effectProgram;
    std::unordered_map<std::uint64_t, std::unique_ptr<GpuMesh>> meshes;
    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> batchIndex;
    std::vector<Batch> batches;
    std::size_t batchCount = 0;
    std::vector<Instance> instanceStream;
    StreamBuffer instanceBuffer;
    VertexArray effectVao;
    StreamBuffer effectBuffer;
    std::vector<EffectVertex> effectVertices;
    Effects effects;
    std::unique_ptr<UIPass> ui;
    Material defaultMaterial;
    SlotLook unlitLooks[kSlots];
    std::shared_ptr<Mesh> discMesh, wallMesh, shadowMesh;
    std::vector<Instance> holeDiscs, holeWalls, shadows;
    RenderStats stats;
    std::uint64_t frame = 0;

    // Off-screen image of the 3D pass.
    GLuint msFbo = 0, msColor = 0, msDepth = 0, resolveFbo = 0, resolveColor = 0;
    int targetW = 0, targetH = 0, samples = 0;

    std::uint64_t pendingCaptureId = 0;
    CaptureRequest pendingCapture;
    std::string lastCapturePath;
    bool lastCaptureWritten = false;

    Impl(Window& w, Options o) : window(w), options(std::move(o)) {}

    ~Impl() { releaseTarget(); }

    void releaseTarget() {
        if (msFbo) glDeleteFramebuffers(1, &msFbo);
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (msColor) glDeleteRenderbuffers(1, &msColor);
        if (msDepth) glDeleteRenderbuffers(1, &msDepth);
        if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
        msFbo = msColor = msDepth = resolveFbo = resolveColor = 0;
    }

    void ensureTarget(int w, int h) {
        if (w == targetW && h == targetH && msFbo) return;
        releaseTarget();
        targetW = w;
        targetH = h;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::clamp(options.msaaSamples, 0, static_cast<int>(maxSamples));
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::fprintf(stderr, "pitgobbler: the 3D image (%dx%d, %d samples) is incomplete\n", w,
                         h, samples);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    GpuMesh* gpuMesh(const std::shared_ptr<const Mesh>& mesh) {
        auto it = meshes.find(mesh->id);
        if (it != meshes.end()) return it->second.get();
        auto g = std::make_unique<GpuMesh>();
        g->source = mesh;
        const std::size_t n = mesh->positions.size();
        std::vector<Vertex> verts(n);
        for (std::size_t i = 0; i < n; ++i) {
            verts[i].position = mesh->positions[i];
            verts[i].normal = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
            verts[i].color = i < mesh->colors.size() ? mesh->colors[i] : Vec4(1.0f);
            verts[i].slot = 0.0f;
        }
        std::vector<std::uint32_t> indices = mesh->indices;
        if (indices.empty())
            for (std::uint32_t i = 0; i < n; ++i) indices.push_back(i);
        std::vector<Mesh::SubMesh> subs = mesh->subMeshes;
        if (subs.empty()) subs.push_back({0, static_cast<std::uint32_t>(indices.size())});
        // Runs of up to four adjacent sub-meshes become one draw.
        for (std::uint32_t i = 0; i < subs.size(); ++i) {
            const Mesh::SubMesh& sm = subs[i];
            bool extend =
                !g->groups.empty() && g->groups.back().slots < kSlots &&
                g->groups.back().firstIndex + g->groups.back().indexCount == sm.firstIndex;
            if (!extend) g->groups.push_back({sm.firstIndex, 0, i, 0});
            DrawGroup& grp = g->groups.back();
            const float slot = static_cast<float>(grp.slots);
            for (std::uint32_t k = sm.firstIndex;
                 k < sm.firstIndex + sm.indexCount && k < indices.size(); ++k)
                if (indices[k] < n) verts[indices[k]].slot = slot;
            grp.indexCount += sm.indexCount;
            ++grp.slots;
        }
        g->boundsMin = mesh->boundsMin;
        g->boundsMax = mesh->boundsMax;
        glBindVertexArray(g->vao.id);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                     verts.data(), GL_STATIC_DRAW);
        auto attrib = [](GLuint loc, int count, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, count, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offset));
        };
        attrib(0, 3, offsetof(Vertex, position));
        attrib(1, 3, offsetof(Vertex, normal));
        attrib(2, 4, offsetof(Vertex, color));
        attrib(3, 1, offsetof(Vertex, slot));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo.id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        for (GLuint loc = 4; loc <= 11; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        glBindVertexArray(0);
        GpuMesh* raw = g.get();
        meshes.emplace(mesh->id, std::move(g));
        return raw;
    }

    // Meshes no object holds any more are released.
    void sweepMeshes() {
        std::erase_if(meshes, [](const auto& kv) { return kv.second->source.expired(); });
    }

    Batch& batchFor(const BatchKey& key, GpuMesh* gpu) {
        auto [it, inserted] = batchIndex.try_emplace(key, batchCount);
        if (inserted) {
            if (batchCount == batches.size()) batches.emplace_back();
            Batch& b = batches[batchCount++];
            b.key = key;
            b.gpu = gpu;
            b.group = gpu->groups[key.group];
            b.sortDepth = 0.0f;
            b.items.clear();
        }
        return batches[it->second];
    }

    void drawInstances(GpuMesh* gpu, const DrawGroup& group, std::size_t offset,
                       std::size_t count) {
        glBindVertexArray(gpu->vao.id);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
        const std::size_t base = offset * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + c * sizeof(Vec4)));
        for (GLuint c = 0; c < kSlots; ++c)
            glVertexAttribPointer(8 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + offsetof(Instance, colors) +
                                                                c * sizeof(Vec4)));
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(group.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(group.firstIndex) *
                                          sizeof(std::uint32_t)),
            static_cast<GLsizei>(count));
        ++stats.drawCalls3D;
        stats.triangles +=
            static_cast<long long>(group.indexCount / 3) * static_cast<long long>(count);
    }

    void setLooks(const SlotLook* looks, bool fog = true) {
        Vec3 emission[kSlots];
        float pattern[kSlots];
        Vec4 patternColor[kSlots];
        GLint unlit[kSlots];
        for (int i = 0; i < kSlots; ++i) {
            emission[i] = looks[i].emission;
            pattern[i] = looks[i].pattern;
            patternColor[i] = looks[i].patternColor;
            unlit[i] = looks[i].unlit;
        }
        glUniform3fv(uEmission, kSlots, &emission[0].x);
        glUniform1fv(uPattern, kSlots, pattern);
        glUniform4fv(uPatternColor, kSlots, &patternColor[0].x);
        glUniform1iv(uUnlit, kSlots, unlit);
        meshProgram.set("uFogAmount", fog ? 1.0f : 0.0f);
    }
    GLint uEmission = -1, uPattern = -1, uPatternColor = -1, uUnlit = -1;

    void render(Scene& scene);
    void renderWorld(Scene& scene, const Camera& camera, Color sky);
    void writeCapture(int w, int h);
};

GLRenderer::GLRenderer(Window& window) : GLRenderer(window, Options{}) {}

GLRenderer::GLRenderer(Window& window, Options options)
    : impl_(std::make_unique<Impl>(window, std::move(options))) {
    Impl& im = *impl_;
    im.meshProgram = Program(shaders::meshVertex, shaders::meshFragment);
    if (!im.meshProgram.ok()) throw std::runtime_error("mesh shader: " + im.meshProgram.error());
    im.effectProgram = Program(shaders::effectVertex, shaders::effectFragment);
    if (!im.effectProgram.ok())
        throw std::runtime_error("effect shader: " + im.effectProgram.error());
    glBindVertexArray(im.effectVao.id);
    glBindBuffer(GL_ARRAY_BUFFER, im.effectBuffer.id());
    glBindVertexArray(0);
    im.discMesh = makeDisc(64, Color(1.0f), Color(1.0f));
    im.wallMesh = makeHoleWalls(64);
    im.shadowMesh = makeDisc(20, Color(0, 0, 0, 0.34f), Color(0, 0, 0, 0.0f));
    for (SlotLook& l : im.unlitLooks) l.unlit = 1;
    im.uEmission = im.meshProgram.uniform("uEmission");
    im.uPattern = im.meshProgram.uniform("uPattern");
    im.uPatternColor = im.meshProgram.uniform("uPatternColor");
    im.uUnlit = im.meshProgram.uniform("uUnlit");
#ifdef PITGOBBLER_FONT_DIR
    const std::string defaultFonts = PITGOBBLER_FONT_DIR;
#else
    const std::string defaultFonts = "/usr/share/fonts/truetype/comfortaa";
#endif
    im.ui = std::make_unique<UIPass>(
        window, im.options.fontDir.empty() ? defaultFonts : im.options.fontDir);
    ScreenCapture::setHandler(
        [](std::uint64_t id, const CaptureRequest& request, void* ctx) {
            auto* im = static_cast<Impl*>(ctx);
            im->pendingCaptureId = id;
            im->pendingCapture = request;
            return true;
        },
        &im);
}

GLRenderer::~GLRenderer() {
    ScreenCapture::setHandler(nullptr, nullptr);
}

const RenderStats& GLRenderer::stats() const {
    return impl_->stats;
}
bool GLRenderer::usingFallbackFont() const {
    return impl_->ui->usingFallbackFont();
}
bool GLRenderer::lastCaptureWritten() const {
    return impl_->lastCaptureWritten;
}
const std::string& GLRenderer::lastCapturePath() const {
    return impl_->lastCapturePath;
}

void GLRenderer::render(Scene& scene) {
    static const bool debug = std::getenv("PITGOBBLER_RENDER_DEBUG") != nullptr;
    auto t0 = std::chrono::steady_clock::now();
    impl_->render(scene);
    if (debug) {
        glFinish();
        static double total = 0.0;
        static int n = 0;
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        if (++n % 30 == 0) {
            std::fprintf(stderr, "render: %.2f ms per frame\n", total / 30.0);
            total = 0.0;
        }
    }
}

void GLRenderer::Impl::render(Scene& scene) {
    ++frame;
    stats = RenderStats{};
    const int dw = window.drawableWidth(), dh = window.drawableHeight();
    // The 3D image is the window's size times the render scale the game chose.
    float sx = static_cast<float>(Screen::renderWidth()) / std::max(1, Screen::displayWidth());
    float sy = static_cast<float>(Screen::renderHeight()) / std::max(1, Screen::displayHeight());
    sx = std::clamp(sx, 0.1f, 1.0f);
    sy = std::clamp(sy, 0.1f, 1.0f);
    const int rw = std::max(1, static_cast<int>(std::lround(dw * sx)));
    const int rh = std::max(1, static_cast<int>(std::lround(dh * sy)));
    ensureTarget(rw, rh);
    stats.renderWidth = rw;
    stats.renderHeight = rh;

    Color sky =
        RenderSettings::skyMaterial ? RenderSettings::skyMaterial->color : RenderSettings::fogColor;
    sky.a = 1.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glViewport(0, 0, rw, rh);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const Camera* camera = Camera::main();
    static const bool debug = std::getenv("PITGOBBLER_RENDER_DEBUG") != nullptr;
    auto t0 = std::chrono::steady_clock::now();
    if (camera) renderWorld(scene, *camera, sky);
    if (debug) {
        glFinish();
        static double t = 0;
        t += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                 .count();
        if (frame % 30 == 0) {
            std::fprintf(stderr, "  world %.2f ms\n", t / 30);
            t = 0;
        }
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glBlitFramebuffer(0, 0, rw, rh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      (rw == dw && rh == dh) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    auto t1 = std::chrono::steady_clock::now();
    ui->draw(scene, camera);
    if (debug) {
        glFinish();
        static double t = 0;
        t += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1)
                 .count();
        if (frame % 30 == 0) {
            std::fprintf(stderr, "  ui %.2f ms\n", t / 30);
            t = 0;
        }
    }
    stats.uiDrawCalls = ui->lastDrawCalls();

    if (pendingCaptureId != 0) writeCapture(dw, dh);
    window.swap();
    if (frame % 120 == 0) sweepMeshes();
}

void GLRenderer::Impl::renderWorld(Scene& scene, const Camera& camera, Color sky) {
    const float aspect = static_cast<float>(Screen::width()) / std::max(1, Screen::height());
    const Mat4 view = camera.viewMatrix();
    const Mat4 viewProj = camera.projectionMatrix(aspect) * view;
    const ViewVolume seen = camera.viewVolume(aspect);
    const Vec3 camPos = camera.transform().position();
    const Vec3 camForward = camera.transform().forward();

    const auto collectStart = std::chrono::steady_clock::now();
    batchIndex.clear();
    for (std::size_t i = 0; i < batchCount; ++i) batches[i].items.clear();
    batchCount = 0;
    holeDiscs.clear();
    holeWalls.clear();
    shadows.clear();
    effects.beginFrame();
    const float particleDt = Engine::paused() ? 0.0f : Time::unscaledDeltaTime();
    const double now = Time::time();

    scene.forEachObject([&](GameObject& o) {
        MeshRenderer* r = nullptr;
        HoleMaskShape* hole = nullptr;
        ParticleEffect* fx = nullptr;
        TrailRenderer* trail = nullptr;
        for (const auto& c : o.components()) {
            Component* p = c.get();
            if (!r) r = dynamic_cast<MeshRenderer*>(p);
            if (!hole) hole = dynamic_cast<HoleMaskShape*>(p);
            if (!fx) fx = dynamic_cast<ParticleEffect*>(p);
            if (!trail) trail = dynamic_cast<TrailRenderer*>(p);
        }
        if (!r && !hole && !fx && !trail) return;
        if (!o.activeInHierarchy()) return;
        const Transform& t = o.transform();
        if (fx) effects.particle(o, *fx, particleDt);
        if (trail) effects.trail(o, *trail, now);
        if (hole) {
            Vec3 p = t.position();
            Vec3 s = t.lossyScale();
            Mat4 base = glm::translate(Mat4(1.0f), p) * glm::mat4_cast(t.rotation());
            float rx = hole->radius * s.x, rz = hole->radius * s.z;
            Instance d;
            for (Vec4& c : d.colors) c = Vec4(1.0f);
            d.model = base * glm::scale(Mat4(1.0f), Vec3(rx, 1.0f, rz));
            holeDiscs.push_back(d);
            d.model = base * glm::scale(Mat4(1.0f), Vec3(rx, kHoleDepth, rz));
            holeWalls.push_back(d);
        }
        if (!r || !r->enabled || !r->mesh) return;
        const Mat4 model = t.localToWorldMatrix();
        GpuMesh* gpu = gpuMesh(r->mesh);
        // Bounding sphere against the view volume; wholly inside the sky-coloured fog it
        // would be drawn in the sky's own colour.
        Vec3 localCentre = (gpu->boundsMin + gpu->boundsMax) * 0.5f;
        Vec3 centre = Vec3(model * Vec4(localCentre, 1.0f));
        Vec3 ax(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                glm::length(Vec3(model[2])));
        Vec3 half = (gpu->boundsMax - gpu->boundsMin) * 0.5f * ax;
        float radius = glm::length(half) + 0.01f;
        if (!seen.sees(centre, radius)) {
            ++stats.culled;
            return;
        }
        ++stats.instances;
        const std::uint32_t groups = static_cast<std::uint32_t>(gpu->groups.size());
        for (std::uint32_t gi = 0; gi < groups; ++gi) {
            const DrawGroup& grp = gpu->groups[gi];
            BatchKey key;
            key.mesh = r->mesh->id;
            key.group = gi;
            key.outsideHole = r->outsideHole;
            Instance inst;
            inst.model = model;
            for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(kSlots); ++k) {
                if (k >= grp.slots) {
                    inst.colors[k] = Vec4(1.0f);
                    continue;
                }
                const std::size_t slot = grp.firstSubMesh + k;
                const Material* mat = nullptr;
                if (slot < r->materials.size())
                    mat = r->materials[slot].get();
                else if (!r->materials.empty())
                    mat = r->materials.back().get();
                if (!mat) mat = &defaultMaterial;
                key.looks[k] = lookOf(*mat);
                inst.colors[k] = mat->color;
                if (mat->color.a < 0.999f) key.transparent = true;
            }
            Batch& b = batchFor(key, gpu);
            b.items.push_back(inst);
            if (key.transparent)
                b.sortDepth = std::max(b.sortDepth, glm::dot(centre - camPos, camForward));
        }
        // A soft contact shadow under small things standing on the street.
        if (r->castShadow && !r->outsideHole) {
            Vec3 pos = t.position();
            float foot = std::max(half.x, half.z);
            if (foot < 1.6f && pos.y > -0.05f && pos.y < 3.0f && half.y > 0.02f) {
                float k = 1.0f - pos.y / 3.0f;
                float rad = foot * (0.95f + 0.15f * (1.0f - k));
                Instance sh;
                sh.model = glm::translate(Mat4(1.0f), Vec3(centre.x, 0.012f, centre.z)) *
                           glm::scale(Mat4(1.0f), Vec3(rad, 1.0f, rad));
                for (Vec4& c : sh.colors) c = Vec4(1.0f, 1.0f, 1.0f, 0.4f + 0.6f * k);
                shadows.push_back(sh);
            }
        }
    });
    effects.endFrame();
    if (std::getenv("PITGOBBLER_RENDER_DEBUG") && frame % 30 == 0) {
        glFinish();
        std::fprintf(stderr, "  collect %.2f ms\n",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               collectStart)
                         .count());
    }

    // One instance stream for the frame: mesh groups, then the hole's and shadows' own.
    instanceStream.clear();
    std::vector<Batch*> opaque, transparent;
    for (std::size_t i = 0; i < batchCount; ++i) {
        Batch& b = batches[i];
        if (b.items.empty()) continue;
        b.offset = instanceStream.size();
        instanceStream.insert(instanceStream.end(), b.items.begin(), b.items.end());
        (b.key.transparent ? transparent : opaque).push_back(&b);
    }
    const std::size_t discOffset = instanceStream.size();
    instanceStream.insert(instanceStream.end(), holeDiscs.begin(), holeDiscs.end());
    const std::size_t wallOffset = instanceStream.size();
    instanceStream.insert(instanceStream.end(), holeWalls.begin(), holeWalls.end());
    const std::size_t shadowOffset = instanceStream.size();
    instanceStream.insert(instanceStream.end(), shadows.begin(), shadows.end());
    instanceBuffer.upload(GL_ARRAY_BUFFER, instanceStream.data(),
                          instanceStream.size() * sizeof(Instance));
    stats.meshBatches = static_cast<int>(opaque.size() + transparent.size());

    meshProgram.use();
    meshProgram.set("uViewProj", viewProj);
    meshProgram.set("uCamPos", camPos);
    Vec3 sun = RenderSettings::sunDirection;
    sun = glm::length(sun) > 0.0f ? glm::normalize(sun) : Vec3(0, -1, 0);
    meshProgram.set("uSunDir", sun);
    meshProgram.set("uSunColor", Vec3(1.0f, 0.95f, 0.86f) * 0.55f);
    Vec3 skyTint = glm::mix(Vec3(1.0f), Vec3(sky), 0.3f);
    meshProgram.set("uSkyAmbient", skyTint * 0.68f);
    meshProgram.set("uGroundAmbient", Vec3(0.52f, 0.49f, 0.50f));
    const bool skyFog = RenderSettings::fogFollowsSky && RenderSettings::skyMaterial;
    meshProgram.set("uFogColor", skyFog ? Vec3(sky) : Vec3(RenderSettings::fogColor));
    meshProgram.set("uFog", Vec2(RenderSettings::fogStart, RenderSettings::fogEnd));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);

    // The opening: stencil 1 wherever a hole mask covers the screen.
    GpuMesh* disc = gpuMesh(discMesh);
    GpuMesh* walls = gpuMesh(wallMesh);
    GpuMesh* shadow = gpuMesh(shadowMesh);
    if (!holeDiscs.empty()) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        setLooks(unlitLooks, false);
        drawInstances(disc, disc->groups[0], discOffset, holeDiscs.size());
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    auto stencilFor = [](bool outside) {
        if (outside)
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        else
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
    };
    if (std::getenv("PITGOBBLER_RENDER_DEBUG") && frame % 60 == 0) {
        for (Batch* b : opaque) {
            auto src = b->gpu->source.lock();
            std::fprintf(stderr, "batch %-28s x%-5zu %7zu tris\n", src ? src->name.c_str() : "?",
                         b->items.size(), b->items.size() * b->group.indexCount / 3);
        }
    }
    for (Batch* b : opaque) {
        stencilFor(b->key.outsideHole);
        setLooks(b->key.looks);
        drawInstances(b->gpu, b->group, b->offset, b->items.size());
    }
    if (!holeWalls.empty()) {
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        setLooks(unlitLooks, false);
        drawInstances(walls, walls->groups[0], wallOffset, holeWalls.size());
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!shadows.empty()) {
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        setLooks(unlitLooks, false);
        drawInstances(shadow, shadow->groups[0], shadowOffset, shadows.size());
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Batch* a, const Batch* b) { return a->sortDepth > b->sortDepth; });
    for (Batch* b : transparent) {
        stencilFor(b->key.outsideHole);
        setLooks(b->key.looks);
        drawInstances(b->gpu, b->group, b->offset, b->items.size());
    }

    // Particles and trails, glowing over the scene.
    effectVertices.clear();
    const Mat4 inv = glm::inverse(view);
    effects.build(camPos, Vec3(inv[0]), Vec3(inv[1]), now, effectVertices);
    stats.particles = static_cast<int>(effects.particleCount());
    if (!effectVertices.empty()) {
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        effectProgram.use();
        effectProgram.set("uViewProj", viewProj);
        glBindVertexArray(effectVao.id);
        effectBuffer.upload(GL_ARRAY_BUFFER, effectVertices.data(),
                            effectVertices.size() * sizeof(EffectVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                              reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                              reinterpret_cast<const void*>(offsetof(EffectVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                              reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effectVertices.size()));
        ++stats.drawCalls3D;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
}

void GLRenderer::Impl::writeCapture(int w, int h) {
    const std::uint64_t id = pendingCaptureId;
    const CaptureRequest request = std::move(pendingCapture);
    pendingCaptureId = 0;
    pendingCapture = {};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                      4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down. The image is opaque.
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = pixels.data() + static_cast<std::size_t>(h - 1 - y) * stride;
        unsigned char* dst = flipped.data() + static_cast<std::size_t>(y) * stride;
        std::copy(src, src + stride, dst);
        for (std::size_t x = 3; x < stride; x += 4) dst[x] = 255;
    }
    // Encoded in memory, then written in one checked step: a full disk or a refused target
    // leaves no partial file behind.
    std::vector<unsigned char> png;
    const int encoded = stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<std::vector<unsigned char>*>(out);
            const auto* p = static_cast<const unsigned char*>(data);
            bytes->insert(bytes->end(), p, p + size);
        },
        &png, w, h, 4, flipped.data(), static_cast<int>(stride));
    const CaptureResult& r =
        ScreenCapture::deliver(id, request, png, encoded ? "" : "the image could not be encoded");
    lastCapturePath = r.path;
    lastCaptureWritten = r.written;
}

}  // namespace pg::render
