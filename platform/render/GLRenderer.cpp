/*
 * Draws a scene and its interface into the window, once per call of render. The 3D pass turns
 * objects into records, groups those into batches by mesh and looks, puts all instances into one
 * buffer and lets the draw stages read it by offset. The stages run in a fixed order, because the
 * first marks the stencil that later ones test. The 3D image may be smaller than the window or
 * multisampled; it is then copied across before the interface goes on top. Uploaded meshes stay
 * cached by mesh id, and measured frame times steer the quality of later frames.
 */
#include "platform/render/GLRenderer.h"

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
#include <string>
#include <string_view>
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
#include "platform/render/FaceCulling.h"
#include "platform/render/GL.h"
#include "platform/render/GLUtil.h"
#include "platform/render/Shaders.h"
#include "platform/render/UIPass.h"
#include "platform/render/Window.h"

namespace pg::render {

namespace {

// The vertex as uploaded, read by attributes 0 to 3. gpuMesh compares whole vertices by their
// bytes to merge equal ones, so a member that brought padding with it would put undefined bytes
// into that comparison and keep equal corners apart.
struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
    float slot;
};

// The most sub-meshes one draw can carry. Each slot takes one per-instance colour attribute: the
// model matrix fills locations 4 to 7 and the colours 8 to 11. gpuMesh enables that range with
// literal bounds, so a change here must be made there too.
constexpr int kSlots = 4;
// Triangles of opaque draws after which a software rasteriser is flushed.
constexpr long long kFlushTriangles = 4000;

// One entry of the frame's instance stream. drawInstances reads the matrix as four column vectors
// and the colours from their offset in this struct, so the layout must match the attribute
// pointers set there.
struct Instance {
    Mat4 model;
    Vec4 colors[kSlots];
};

// Consecutive sub-meshes drawn by one call, each with its own colour slot.
struct DrawGroup {
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint32_t firstSubMesh = 0, slots = 1;
    // The first `cullCount` indices are closed pieces, wound outwards: their faces turned
    // away from the eye are culled (FaceCulling.h).
    std::uint32_t cullCount = 0;
};

// A mesh as uploaded, with its draw groups. The weak pointer lets the cache notice that a mesh is
// gone without keeping it alive. Entries sit behind unique_ptr in the cache, so raw pointers to
// them survive a rehash and end only when sweepMeshes erases the entry.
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
    // Without a pattern the pattern colour has no effect, so it is zeroed. Materials that differ
    // only in that unused colour then compare equal and share a batch.
    l.patternColor = m.pattern > 0.0f ? m.patternColor : Vec4(0.0f);
    l.unlit = m.unlit ? 1 : 0;
    return l;
}

// What two instances must have in common to be drawn by one call. Colours are absent because they
// travel per instance; transparency is present because it decides the pass. Slots beyond a group's
// own keep the default look, so they never split a batch.
struct BatchKey {
    std::uint64_t mesh = 0;
    std::uint32_t group = 0;
    bool cuttable = false;
    bool transparent = false;
    bool mirrored = false;  // a model matrix that turns the winding round
    SlotLook looks[kSlots];
    bool operator==(const BatchKey& o) const {
        if (mesh != o.mesh || group != o.group || cuttable != o.cuttable ||
            transparent != o.transparent || mirrored != o.mirrored)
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
        // The group number is shifted past three flag bits, so the combinations stay distinct:
        // group 2, mirrored and transparent, gives 16 + 4 + 1 = 21.
        mixIn(k.group * 8u + (k.mirrored ? 4u : 0u) + (k.cuttable ? 2u : 0u) +
              (k.transparent ? 1u : 0u));
        for (const SlotLook& l : k.looks) {
            // The sum covers part of a look, so different looks can share a hash and operator==
            // then tells them apart. A field added to the hash must also be compared there, or
            // equal keys could land in different buckets.
            mixIn(std::hash<float>()(l.pattern + l.emission.r * 3.0f + l.emission.g * 5.0f +
                                     l.emission.b * 7.0f + l.patternColor.r * 11.0f));
            mixIn(static_cast<std::size_t>(l.unlit));
        }
        return h;
    }
};

// Instances that one drawInstances call covers. The objects are reused from frame to frame to keep
// the storage of items, so batchFor must reset the per-frame fields, and offset holds nothing
// meaningful until buildStream has run.
struct Batch {
    BatchKey key;
    GpuMesh* gpu = nullptr;
    DrawGroup group;
    bool patterned = false;  // some slot has a checker pattern: the pattern program
    float sortDepth = 0.0f;  // transparent batches: the farthest instance, drawn first
    float extent = 0.0f;     // opaque batches: the largest instance's bounding radius
    std::vector<Instance> items;
    std::size_t offset = 0;  // first instance in the frame's instance stream
};

// One visible mesh renderer of the frame, collected once: what batching needs of it.
struct DrawRecord {
    const MeshRenderer* renderer = nullptr;
    GpuMesh* gpu = nullptr;    // the mesh drawn: the stand-in when the object is far
    std::uint64_t meshId = 0;  // of the mesh drawn
    Mat4 model{1.0f};
    Vec3 centre{0.0f};      // of the bounds, in the world
    Vec3 half{0.0f};        // the bounds' half-extent, in the world
    Vec3 position{0.0f};    // the object's
    float radius = 0.0f;    // of the bounding sphere
    bool mirrored = false;  // a model matrix that turns the winding round
};

// Where the frame's camera looks from.
struct FrameView {
    Mat4 view{1.0f}, viewProj{1.0f};
    ViewVolume seen;
    Vec3 camPos{0.0f}, camForward{0.0f};
    double now = 0.0;
};

// A unit disc in the plane y = 0 as a fan round vertex 0. With 64 sides it has 66 vertices and 192
// indices.
std::shared_ptr<Mesh> makeDisc(int sides, Color color, Color edge) {
    auto m = std::make_shared<Mesh>();
    m->name = "disc";
    m->positions.push_back(Vec3(0.0f));
    m->normals.push_back(Vec3(0, 1, 0));
    m->colors.push_back(color);
    // The rim's first position is stored again at the end, so the last triangle can use i + 1
    // without wrapping round.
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

// The square a contact shadow is shaded in: y 0, x and z from -1 to 1.
std::shared_ptr<Mesh> makeShadowQuad() {
    auto m = std::make_shared<Mesh>();
    m->name = "shadow";
    for (Vec3 p : {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1)}) {
        m->positions.push_back(p);
        m->normals.push_back(Vec3(0, 1, 0));
        m->colors.push_back(Color(1.0f));
    }
    m->indices = {0, 1, 2, 0, 2, 3};
    m->subMeshes.push_back({0, 6});
    m->boundsMin = Vec3(-1, 0, -1);
    m->boundsMax = Vec3(1, 0, 1);
    return m;
}

}  // namespace

namespace {

// A mesh program and its uniforms, with the slot looks it was last given (a draw whose
// looks are those of the draw before sets nothing).
struct MeshProgram {
    Program program;
    // Locations start at -1, which OpenGL ignores when a uniform is set, so a uniform missing from
    // one variant of the program does no harm.
    GLint viewProj = -1, camPos = -1, emission = -1, unlit = -1, pattern = -1, patternColor = -1;
    GLint sunDir = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1, fogColor = -1, fog = -1;
    SlotLook looks[kSlots];
    // -1 matches neither fog off (0) nor fog on (1), so it forces the next useLooks to send the
    // fog values again.
    float fogAmount = -1.0f;
    bool looksSet = false;

    // Compiles the shared mesh bodies behind the given prelude, which is what makes the plain and
    // the patterned program differ. On failure it returns early with the locations still at -1;
    // the constructor of the renderer checks ok() and throws.
    void build(const char* prelude) {
        const std::string vs = std::string(prelude) + shaders::meshVertexBody;
        const std::string fs = std::string(prelude) + shaders::meshFragmentBody;
        program = Program(vs.c_str(), fs.c_str());
        if (!program.ok()) return;
        viewProj = program.uniform("uViewProj");
        camPos = program.uniform("uCamPos");
        emission = program.uniform("uEmission");
        unlit = program.uniform("uUnlit");
        pattern = program.uniform("uPattern");
        patternColor = program.uniform("uPatternColor");
        sunDir = program.uniform("uSunDir");
        sunColor = program.uniform("uSunColor");
        skyAmbient = program.uniform("uSkyAmbient");
        groundAmbient = program.uniform("uGroundAmbient");
        fogColor = program.uniform("uFogColor");
        fog = program.uniform("uFog");
    }
};

// An off-screen image: colour, and depth with stencil when it is drawn into.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    bool withDepth = false;

    // The framebuffer name is part of the test, so a released target never matches, whatever size
    // is asked for.
    bool matches(int w, int h, int s, bool d) const {
        return fbo && width == w && height == h && samples == s && withDepth == d;
    }
    // Frees the GL objects and zeroes the names, so a second call does nothing. There is no
    // destructor to do this: the owner has to call it while the context still exists, as ~Impl
    // does.
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = samples = 0;
    }
    // Makes the target exactly this size and kind, and costs nothing when it already is. A rebuild
    // loses the old image and leaves framebuffer 0 bound, so the caller binds the target
    // afterwards.
    void ensure(int w, int h, int s, bool d) {
        if (matches(w, h, s, d)) return;
        release();
        width = w;
        height = h;
        samples = s;
        withDepth = d;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // Colour and depth go through the same helper because the attachments of a framebuffer
        // must agree in sample count; 0 samples means plain storage.
        auto storage = [&](GLenum format) {
            if (s > 0)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        };
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        storage(GL_RGBA8);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // Drawing needs depth and stencil, while the target that samples are resolved into
        // receives colour alone.
        if (d) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            storage(GL_DEPTH24_STENCIL8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth);
        }
        // An incomplete framebuffer is reported and nothing more; the frame goes on with it.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::fprintf(stderr, "pitgobbler: the 3D image (%dx%d, %d samples) is incomplete\n", w,
                         h, s);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Times of the frame's parts over a stretch of frames, for PITGOBBLER_RENDER_DEBUG.
struct DebugTimes {
    static constexpr int kFrames = 30;
    double collect = 0.0, submit = 0.0, uiSubmit = 0.0, world = 0.0, intervals = 0.0, present = 0.0,
           ui = 0.0, total = 0.0;
    int frames = 0;
};

}  // namespace

struct GLRenderer::Impl {
    Window& window;
    Options options;
    MeshProgram plainProgram, patternProgram;
    Program effectProgram, shadowProgram;
    std::unordered_map<std::uint64_t, std::unique_ptr<GpuMesh>> meshes;
    // Maps a key to its place in batches. It is cleared at the start of batching together with
    // batchCount, since the places are valid for one frame.
    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> batchIndex;
    std::vector<Batch> batches;
    // Only the first batchCount entries of batches belong to this frame. The vector does not
    // shrink, so the instance vectors inside keep their capacity.
    std::size_t batchCount = 0;
    // Pointers into batches, taken in buildStream once the frame's batches all exist. Adding a
    // batch after that could move the storage and leave them dangling.
    std::vector<Batch*> opaque, transparent;
    std::vector<Instance> instanceStream;
    StreamBuffer instanceBuffer;
    VertexArray effectVao;
    StreamBuffer effectBuffer;
    std::vector<EffectVertex> effectVertices;
    Effects effects;
    std::unique_ptr<UIPass> ui;
    // Stands in wherever a renderer has no material for a slot.
    Material defaultMaterial;
    SlotLook unlitLooks[kSlots];
    std::shared_ptr<Mesh> discMesh, shadowMesh;
    // The frame's stencil cut-outs: their openings, and what each shows inside, by mesh.
    std::vector<Instance> cutoutDiscs, shadows;
    // Instances of one inside mesh over all cut-outs, reused between frames in the same way as
    // batches.
    struct InsideBatch {
        GpuMesh* gpu = nullptr;
        std::vector<Instance> items;
        std::size_t offset = 0;
    };
    std::vector<InsideBatch> insides;
    std::size_t insideCount = 0;
    std::vector<DrawRecord> records;
    int stencilMode = -1;  // what the stencil test passes: -1 unknown, 0 all, 1 outside openings
    RenderStats stats;
    std::uint64_t frame = 0;

    // The 3D image: drawn into `scene` (multisampled or not), resolved into `resolved` when
    // multisampled and scaled, or drawn straight into the window.
    Target scene, resolved;
    int maxSamples = 0;
    bool windowHasStencil = false;
    bool shadowsOn = true;
    // Distant stand-ins are drawn from this fraction of their distance: a rung that draws a
    // smaller image shows less detail, so it takes them nearer.
    float distantScale = 1.0f;
    bool coarseOn = false;  // the rung draws meshes' coarse stand-ins

    // Quality and the timing it goes by.
    AdaptiveQuality quality;
    bool softwareRasteriser = false;
    double refreshHz = 60.0;
    int lastDrawableW = 0, lastDrawableH = 0;
    Clock::time_point lastStart{};
    bool started = false;
    // Hardware: GPU time of the frame from a ring of timer queries, read when ready.
    std::array<GLuint, 4> timers{};
    // Set from the start of a query until its result has been read, so that a slot's old result is
    // collected before the query is used again.
    std::array<bool, 4> timerPending{};
    // Holds the last result read and stays 0 until the first arrives, so until then the CPU's time
    // alone counts as the cost.
    double lastGpuSeconds = 0.0;
    DebugTimes debugTimes;

    std::uint64_t pendingCaptureId = 0;
    CaptureRequest pendingCapture;
    std::string lastCapturePath;
    bool lastCaptureWritten = false;

    // PITGOBBLER_RENDER_DEBUG set: pass times and batches on the standard error. Set to
    // "rate": only the frame rate and the quality's changes of rung, without waiting for
    // the GPU after each part of the frame (which slows the frame and so moves the quality).
    const char* debugSetting = std::getenv("PITGOBBLER_RENDER_DEBUG");
    // Any value of the variable turns on the rate and rung messages; any value but "rate" also
    // turns on the pass times.
    const bool debugRate = debugSetting != nullptr;
    const bool debug = debugRate && std::string_view(debugSetting) != "rate";

    Impl(Window& w, Options o) : window(w), options(std::move(o)), quality(options.quality) {}

    // Targets and queries are raw GL names, so they are released by hand here. The query names
    // exist only if the constructor made them, which it skips for a software rasteriser.
    ~Impl() {
        scene.release();
        resolved.release();
        if (timers[0]) glDeleteQueries(static_cast<GLsizei>(timers.size()), timers.data());
    }

    // Returns the uploaded form of a mesh, building it at first sight. The cache goes by id alone,
    // so changes made to a mesh after its upload do not reach the GPU under the same id. The steps
    // are ordered: slots are written into the vertices, equal vertices merge, then the triangles
    // are reordered for culling, and only then is anything uploaded.
    GpuMesh* gpuMesh(const std::shared_ptr<const Mesh>& mesh) {
        auto it = meshes.find(mesh->id);
        if (it != meshes.end()) return it->second.get();
        auto g = std::make_unique<GpuMesh>();
        g->source = mesh;
        const std::size_t n = mesh->positions.size();
        std::vector<Vertex> verts(n);
        for (std::size_t i = 0; i < n; ++i) {
            verts[i].position = mesh->positions[i];
            // A mesh may come with fewer normals or colours than positions; the rest get an upward
            // normal and white.
            verts[i].normal = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
            verts[i].color = i < mesh->colors.size() ? mesh->colors[i] : Vec4(1.0f);
            verts[i].slot = 0.0f;
        }
        std::vector<std::uint32_t> indices = mesh->indices;
        // A mesh without indices is taken as a plain list of triangles: vertices 0, 1, 2, then 3,
        // 4, 5.
        if (indices.empty())
            for (std::uint32_t i = 0; i < n; ++i) indices.push_back(i);
        std::vector<Mesh::SubMesh> subs = mesh->subMeshes;
        if (subs.empty()) subs.push_back({0, static_cast<std::uint32_t>(indices.size())});
        // Runs of up to four adjacent sub-meshes become one draw.
        for (std::uint32_t i = 0; i < subs.size(); ++i) {
            const Mesh::SubMesh& sm = subs[i];
            // A sub-mesh joins the group before it when it starts exactly where that group ends
            // and a slot is free. Ranges 0+6, 6+12 and 18+3 become one group of 21 indices with 3
            // slots; five adjacent ranges become a group of four and a group of one.
            bool extend =
                !g->groups.empty() && g->groups.back().slots < kSlots &&
                g->groups.back().firstIndex + g->groups.back().indexCount == sm.firstIndex;
            // A new group starts with no indices and no slots, and the lines below add this
            // sub-mesh in the same way as they do when extending. The third value ties the group
            // to its first material.
            if (!extend) g->groups.push_back({sm.firstIndex, 0, i, 0});
            DrawGroup& grp = g->groups.back();
            // The count of sub-meshes already in the group is the slot of this one, from 0 to 3.
            const float slot = static_cast<float>(grp.slots);
            for (std::uint32_t k = sm.firstIndex;
                 k < sm.firstIndex + sm.indexCount && k < indices.size(); ++k)
                if (indices[k] < n) verts[indices[k]].slot = slot;
            grp.indexCount += sm.indexCount;
            ++grp.slots;
        }
        // Corners alike in every attribute are one vertex, shaded once (a flat face's two
        // triangles share four corners, not six).
        {
            // This has to come after the slots are set, since the slot is part of what must match.
            // Two corners at one place but in different slots stay two vertices, or one of them
            // would take the other's colour.
            std::unordered_map<std::string, std::uint32_t> seen;
            std::vector<Vertex> unique;
            std::vector<std::uint32_t> remap(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                std::string key(reinterpret_cast<const char*>(&verts[i]), sizeof(Vertex));
                // The size is read before the push, so it is the index the new vertex is about to
                // get.
                auto [it, inserted] =
                    seen.try_emplace(std::move(key), static_cast<std::uint32_t>(unique.size()));
                if (inserted) unique.push_back(verts[i]);
                remap[i] = it->second;
            }
            for (std::uint32_t& k : indices)
                if (k < n) k = remap[k];
            verts = std::move(unique);
        }
        std::vector<Vec3> corners(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i) corners[i] = verts[i].position;
        // A group mostly of open pieces (a ground with a few kerbs) stays one draw.
        for (DrawGroup& grp : g->groups) {
            // Works on the merged vertices and may reorder or rewind triangles within the group's
            // own range, so the group's firstIndex and indexCount remain valid.
            grp.cullCount = orderForFaceCulling(indices, grp.firstIndex, grp.indexCount, corners);
            // A split group costs two draw calls, so at least three quarters must be closed. Of
            // 120 indices, 90 closed ones keep the split (360 against 360), while 87 do not (348
            // against 360). The reordering stays in either case, which is harmless when both sides
            // are drawn.
            if (grp.cullCount < grp.indexCount && grp.cullCount * 4 < grp.indexCount * 3)
                grp.cullCount = 0;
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
        // The element buffer binding is stored in the vertex array, so it must be made while that
        // array is bound. drawInstances then gets it back by binding the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo.id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        // Locations 4 to 11 advance once per instance. Their pointers are left to drawInstances,
        // because they depend on where in the instance stream a draw begins.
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
        // Runs at the end of a frame. Records, batches and insides may still hold pointers to
        // erased entries then, but the next frame refills them before they are used. The disc and
        // the shadow square are held by this object, so they are never swept.
        std::erase_if(meshes, [](const auto& kv) { return kv.second->source.expired(); });
    }

    // Finds or starts the list of instances for one inside mesh. The reference holds until the
    // next call, which may grow the vector.
    InsideBatch& insideFor(GpuMesh* gpu) {
        for (std::size_t i = 0; i < insideCount; ++i)
            if (insides[i].gpu == gpu) return insides[i];
        if (insideCount == insides.size()) insides.emplace_back();
        InsideBatch& b = insides[insideCount++];
        b.gpu = gpu;
        b.items.clear();
        return b;
    }

    // Finds the batch of a key or starts one. As in insideFor, the reference can be invalidated by
    // the next call, so the caller finishes with one batch before asking for another.
    Batch& batchFor(const BatchKey& key, GpuMesh* gpu) {
        auto [it, inserted] = batchIndex.try_emplace(key, batchCount);
        if (inserted) {
            if (batchCount == batches.size()) batches.emplace_back();
            Batch& b = batches[batchCount++];
            b.key = key;
            b.gpu = gpu;
            b.group = gpu->groups[key.group];
            b.patterned = false;
            // One patterned slot is enough to send the whole batch to the pattern program, since a
            // draw uses a single program for its slots.
            for (const SlotLook& l : key.looks) b.patterned = b.patterned || l.pattern > 0.0f;
            b.sortDepth = 0.0f;
            b.extent = 0.0f;
            b.items.clear();
        }
        return batches[it->second];
    }

    // Draws count instances of one group, starting at instance offset of the uploaded stream. The
    // caller has made the program current and set the stencil, blend and depth state. A group with
    // both closed and open parts takes two draw calls.
    void drawInstances(GpuMesh* gpu, const DrawGroup& group, std::size_t offset, std::size_t count,
                       bool mirrored = false) {
        glBindVertexArray(gpu->vao.id);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id());
        // OpenGL 3.3 and ES 3.0 have no instanced draw that starts at a given instance, so the
        // start is put into the attribute pointers instead. An Instance is 128 bytes, a 64-byte
        // matrix and four 16-byte colours, so a draw from instance 10 begins at byte 1280.
        const std::size_t base = offset * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + c * sizeof(Vec4)));
        for (GLuint c = 0; c < kSlots; ++c)
            glVertexAttribPointer(8 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + offsetof(Instance, colors) +
                                                                c * sizeof(Vec4)));
        auto draw = [&](std::uint32_t from, std::uint32_t indexCount) {
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(static_cast<std::size_t>(from) *
                                                                  sizeof(std::uint32_t)),
                                    static_cast<GLsizei>(count));
            ++stats.drawCalls3D;
        };
        // Outward faces are clockwise on screen (the camera's handedness), mirrored
        // instances the other way round.
        const std::uint32_t culled = std::min(group.cullCount, group.indexCount);
        // With 36 indices of which 30 are closed, the first 30 are drawn with culling and the last
        // 6 without. Culling goes off again at once, because the open part and the passes that
        // follow rely on it being off.
        if (culled > 0) {
            glEnable(GL_CULL_FACE);
            glFrontFace(mirrored ? GL_CCW : GL_CW);
            draw(group.firstIndex, culled);
            glDisable(GL_CULL_FACE);
        }
        if (culled < group.indexCount) draw(group.firstIndex + culled, group.indexCount - culled);
        stats.triangles +=
            static_cast<long long>(group.indexCount / 3) * static_cast<long long>(count);
    }

    // The mesh program last made current by useLooks. Code that uses another program must set this
    // to null, or useLooks would skip the switch and send its uniforms to the wrong program.
    MeshProgram* currentProgram = nullptr;

    // Makes `p` current with `looks` for its slots (and fog on or off).
    void useLooks(MeshProgram& p, const SlotLook* looks, bool fog = true) {
        if (currentProgram != &p) {
            p.program.use();
            currentProgram = &p;
        }
        const float fogAmount = fog ? 1.0f : 0.0f;
        // The fog values are sent when fog goes on or off, and once after setFrameUniforms has
        // reset the remembered amount.
        if (p.fogAmount != fogAmount) {
            const float start = RenderSettings::fogStart, end = RenderSettings::fogEnd;
            // The second value is one over the length of the fog range, so a range from 50 to 150
            // gives 0.01. The floor keeps equal start and end from dividing by zero.
            glUniform3f(p.fog, start, 1.0f / std::max(end - start, 0.001f), fogAmount);
            p.fogAmount = fogAmount;
        }
        // Uniforms belong to their program and survive a switch to another, so the comparison is
        // with the looks this program had last, not with those of the draw just before.
        if (p.looksSet && std::equal(looks, looks + kSlots, p.looks)) return;
        Vec3 emission[kSlots];
        float pattern[kSlots];
        Vec4 patternColor[kSlots];
        GLint unlit[kSlots];
        for (int i = 0; i < kSlots; ++i) {
            emission[i] = looks[i].emission;
            pattern[i] = looks[i].pattern;
            patternColor[i] = looks[i].patternColor;
            unlit[i] = looks[i].unlit;
            p.looks[i] = looks[i];
        }
        p.looksSet = true;
        glUniform3fv(p.emission, kSlots, &emission[0].x);
        glUniform1iv(p.unlit, kSlots, unlit);
        // The plain program may have no such uniforms; their locations are then -1 and the calls
        // are skipped.
        if (p.pattern >= 0) glUniform1fv(p.pattern, kSlots, pattern);
        if (p.patternColor >= 0) glUniform4fv(p.patternColor, kSlots, &patternColor[0].x);
    }

    // The frame's light, fog and camera for both mesh programs.
    void setFrameUniforms(const Mat4& viewProj, Vec3 camPos, Color sky) {
        Vec3 sun = RenderSettings::sunDirection;
        // A zero vector cannot be normalised, so light from straight above takes its place.
        sun = glm::length(sun) > 0.0f ? glm::normalize(sun) : Vec3(0, -1, 0);
        // Ambient light takes 30 percent of its tint from the sky: a sky of (0.5, 0.7, 1.0) gives
        // (0.85, 0.91, 1.0), which is then scaled by 0.68.
        const Vec3 skyTint = glm::mix(Vec3(1.0f), Vec3(sky), 0.3f);
        const bool skyFog = RenderSettings::fogFollowsSky && RenderSettings::skyMaterial;
        // Fog in the sky's colour matches the colour the image is cleared to, so distant objects
        // fade into the background.
        const Vec3 fogColor = skyFog ? Vec3(sky) : Vec3(RenderSettings::fogColor);
        for (MeshProgram* p : {&plainProgram, &patternProgram}) {
            p->program.use();
            p->program.set("uViewProj", viewProj);
            glUniform3f(p->camPos, camPos.x, camPos.y, camPos.z);
            glUniform3f(p->sunDir, sun.x, sun.y, sun.z);
            const Vec3 sunColor = Vec3(1.0f, 0.95f, 0.86f) * 0.55f;
            glUniform3f(p->sunColor, sunColor.x, sunColor.y, sunColor.z);
            const Vec3 skyAmbient = skyTint * 0.68f;
            glUniform3f(p->skyAmbient, skyAmbient.x, skyAmbient.y, skyAmbient.z);
            glUniform3f(p->groundAmbient, 0.52f, 0.49f, 0.50f);
            glUniform3f(p->fogColor, fogColor.x, fogColor.y, fogColor.z);
            p->fogAmount = -1.0f;  // the fog range may have changed: set with the next looks
        }
        // The loop switched programs behind the back of useLooks, so the next call has to bind its
        // own.
        currentProgram = nullptr;
    }

    // The rate comes from the options if given, else from the window, else 60. The negated
    // comparison also catches a NaN, which a test for "<= 0" would let through.
    void refreshTargetRate() {
        refreshHz = options.refreshHz > 0.0 ? options.refreshHz : window.refreshRate();
        if (!(refreshHz > 0.0)) refreshHz = 60.0;
        quality.setRefreshRate(refreshHz);
    }

    void beginTiming();
    void endTiming(Clock::time_point start, double interval);
    void render(Scene& scene);
    // The 3D pass, in stages: collect, batch, one instance stream, then the draws.
    void renderWorld(Scene& scene, const Camera& camera, Color sky, double& collectSeconds);
    void collect(Scene& scene, const FrameView& fv);
    void batch(const FrameView& fv);
    struct StreamOffsets {
        std::size_t discs = 0, shadows = 0;
    };
    StreamOffsets buildStream();
    void stencilFor(bool outsideOpenings);
    void drawOpenings(std::size_t offset);
    void drawOpaque();
    void drawInsides();
    void drawShadows(const FrameView& fv, std::size_t offset);
    void drawTransparent();
    void drawEffects(const FrameView& fv);
    void writeCapture(int w, int h);
};

GLRenderer::GLRenderer(Window& window) : GLRenderer(window, Options{}) {}

// Needs a current OpenGL context, since shaders, buffers and queries are made right away. A
// program that fails to build throws with its error text, before the capture handler is
// registered.
GLRenderer::GLRenderer(Window& window, Options options)
    : impl_(std::make_unique<Impl>(window, std::move(options))) {
    Impl& im = *impl_;
    im.plainProgram.build(shaders::meshPlainPrelude);
    if (!im.plainProgram.program.ok())
        throw std::runtime_error("mesh shader: " + im.plainProgram.program.error());
    im.patternProgram.build(shaders::meshPatternPrelude);
    if (!im.patternProgram.program.ok())
        throw std::runtime_error("patterned mesh shader: " + im.patternProgram.program.error());
    im.effectProgram = Program(shaders::effectVertex, shaders::effectFragment);
    if (!im.effectProgram.ok())
        throw std::runtime_error("effect shader: " + im.effectProgram.error());
    glBindVertexArray(im.effectVao.id);
    glBindBuffer(GL_ARRAY_BUFFER, im.effectBuffer.id());
    glBindVertexArray(0);
    im.discMesh = makeDisc(64, Color(1.0f), Color(1.0f));
    im.shadowProgram = Program(shaders::shadowVertex, shaders::shadowFragment);
    if (!im.shadowProgram.ok())
        throw std::runtime_error("shadow shader: " + im.shadowProgram.error());
    im.shadowMesh = makeShadowQuad();
    // Cut-out openings and insides are drawn with these looks, which ignore the light.
    for (SlotLook& l : im.unlitLooks) l.unlit = 1;

    glGetIntegerv(GL_MAX_SAMPLES, &im.maxSamples);
    // The window itself can take the 3D pass only with a stencil for the cut-outs.
    GLint stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    // An error from the query counts as having no stencil. The renderer then draws into its own
    // image, which has one.
    im.windowHasStencil = glGetError() == GL_NO_ERROR && stencilBits >= 8;
    // A software rasteriser shares the CPU with the game: its frame is timed to completion.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = rendererName ? rendererName : "";
    im.softwareRasteriser = name.find("llvmpipe") != std::string::npos ||
                            name.find("softpipe") != std::string::npos ||
                            name.find("SwiftShader") != std::string::npos;
    // Without timer queries the GPU's time cannot be read, so frames are timed by waiting for
    // completion, as on a software rasteriser. The early flushes that go with this flag apply as
    // well.
    if (!gl::kTimerQueries) im.softwareRasteriser = true;
    if (!im.softwareRasteriser)
        glGenQueries(static_cast<GLsizei>(im.timers.size()), im.timers.data());
    im.refreshTargetRate();
#ifdef PITGOBBLER_FONT_DIR
    const std::string defaultFonts = PITGOBBLER_FONT_DIR;
#else
    const std::string defaultFonts = "/usr/share/fonts/truetype/comfortaa";
#endif
    im.ui = std::make_unique<UIPass>(
        window, im.options.fontDir.empty() ? defaultFonts : im.options.fontDir);
    // The handler just notes the request; the pixels are read at the end of the next render. The
    // context pointer is the Impl, whose address stays the same for as long as the renderer lives.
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
    // Removed before impl_ is destroyed, so that no later request reaches a freed Impl.
    ScreenCapture::setHandler(nullptr, nullptr);
}

const RenderStats& GLRenderer::stats() const {
    return impl_->stats;
}
void GLRenderer::setQuality(Quality q) {
    impl_->quality.setQuality(q);
}
Quality GLRenderer::quality() const {
    return impl_->quality.quality();
}
double GLRenderer::targetRefreshHz() const {
    return impl_->refreshHz;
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
    impl_->render(scene);
}

void GLRenderer::Impl::beginTiming() {
    // Queries serve the automatic quality alone. With a fixed quality, or where frames are timed
    // by glFinish, none is started.
    if (softwareRasteriser || quality.quality() != Quality::Auto) return;
    // The four queries take turns: frame 5 uses slot 1, last used in frame 1. That gap gives the
    // GPU time to finish.
    const std::size_t slot = frame % timers.size();
    // The oldest query is read if the GPU has finished it; it is never waited for.
    if (timerPending[slot]) {
        if (!gl::timerReady(timers[slot])) return;
        lastGpuSeconds = static_cast<double>(gl::timerNanoseconds(timers[slot])) * 1e-9;
        timerPending[slot] = false;
    }
    gl::beginTimer(timers[slot]);
    timerPending[slot] = true;
}

// The frame's cost to the quality controller: on a software rasteriser the time until its
// work is complete (the buffer swap would wait for it anyway); on a GPU the larger of the
// CPU's time and the GPU's, from a query a few frames old.
void GLRenderer::Impl::endTiming(Clock::time_point start, double interval) {
    const bool timing = quality.quality() == Quality::Auto;
    // Returning here also avoids the glFinish below, so a fixed quality never waits for the
    // rasteriser unless the pass times are wanted.
    if (!timing && !debug) return;
    double cost = 0.0;
    if (softwareRasteriser) {
        glFinish();
        cost = seconds(Clock::now() - start);
    } else {
        if (timing && timerPending[frame % timers.size()]) gl::endTimer();
        cost = std::max(seconds(Clock::now() - start), lastGpuSeconds);
    }
    if (debug) debugTimes.total += cost;
    // The first frame has no interval to report and is left out. quality.frame stands before
    // debugRate so that the controller is fed whether or not messages are on.
    if (timing && started && quality.frame(cost, interval) && debugRate) {
        const QualityRung& r = quality.current();
        std::fprintf(stderr, "quality: rung %d (scale %.2f, %d samples) after %.2f ms frames\n",
                     quality.rung(), static_cast<double>(r.scale), r.samples, cost * 1e3);
    }
}

// Runs a whole frame: choose the image size, draw the world, lay out the interface, copy to the
// window, submit the interface, capture, time, swap. Layout comes after the world has been
// submitted, and the interface is submitted after the copy, which would otherwise cover it.
void GLRenderer::Impl::render(Scene& sceneToDraw) {
    ++frame;
    stats = RenderStats{};
    const Clock::time_point start = Clock::now();
    // Measured from start to start, so it includes the swap and whatever the game does between
    // frames, unlike the cost that endTiming works out.
    const double interval = started ? seconds(start - lastStart) : 0.0;
    const int dw = window.drawableWidth(), dh = window.drawableHeight();
    if (dw != lastDrawableW || dh != lastDrawableH) {
        // A new size may be a move to another display.
        lastDrawableW = dw;
        lastDrawableH = dh;
        refreshTargetRate();
    }
    // Comes before the frame's first drawing commands so that the query covers them.
    beginTiming();

    // The 3D image: the game's fraction of the window times the quality rung's scale.
    const QualityRung rung = quality.current();
    shadowsOn = rung.shadows;
    distantScale = rung.scale;
    coarseOn = rung.coarse;
    ui->setLightOutlines(!rung.fullOutlines);
    // With a window 1920 wide, a game scale of 1 and a rung scale of 0.75, the image is 1440 wide.
    // The clamp keeps it between a tenth of the window and its full size.
    const float sx = std::clamp(Screen::renderScaleX() * rung.scale, 0.1f, 1.0f);
    const float sy = std::clamp(Screen::renderScaleY() * rung.scale, 0.1f, 1.0f);
    int rw = std::max(1, static_cast<int>(std::lround(static_cast<float>(dw) * sx)));
    int rh = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * sy)));
    // A blocky image: each of its pixels `block` x `block` of the window's; the last row and
    // column may reach past the window's edge.
    int block = 1;
    if (rung.blocky) {
        // The block comes from the larger scale and is the same in both directions, so pixels stay
        // square. A scale of 0.25 gives blocks of 4; a window 1366 wide then needs 342 columns,
        // which cover 1368 pixels.
        block = std::max(1, static_cast<int>(std::lround(1.0f / std::max(sx, sy))));
        rw = (dw + block - 1) / block;
        rh = (dh + block - 1) / block;
    }
    // The rung's wish is capped at what the context supports, and a count of 1 or less becomes 0,
    // meaning no multisampling. A rung asking for 4 gets 2 where the maximum is 2.
    const int samples =
        std::min(rung.samples, maxSamples) > 1 ? std::min(rung.samples, maxSamples) : 0;
    const bool fullSize = rw == dw && rh == dh;
    // Drawing straight into the window saves the copy. It is possible when there are no samples to
    // resolve, no scaling to do, and a stencil for the cut-outs.
    const bool direct = samples == 0 && fullSize && windowHasStencil;
    if (direct) {
        scene.release();
    } else {
        scene.ensure(rw, rh, samples, true);
    }
    // A multisampled image can be resolved only between rectangles of the same size, so resolving
    // and scaling take two copies with this target in between. At full size the one copy to the
    // window resolves as well.
    if (samples > 0 && !fullSize)
        resolved.ensure(rw, rh, 0, false);
    else
        resolved.release();
    stats.renderWidth = rw;
    stats.renderHeight = rh;
    stats.samples = samples;
    stats.qualityRung = quality.rung();

    Color sky =
        RenderSettings::skyMaterial ? RenderSettings::skyMaterial->color : RenderSettings::fogColor;
    sky.a = 1.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : scene.fbo);
    glViewport(0, 0, rw, rh);
    // glClear obeys the scissor box and the write masks, so whatever was left set by earlier
    // drawing would keep parts of the old image or the old stencil marks.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    gl::clearDepth(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const Camera* camera = Camera::main();
    double collect = 0.0;
    // Without a camera the frame is just the sky colour, with the interface still drawn over it.
    if (camera) renderWorld(sceneToDraw, *camera, sky, collect);
    Clock::time_point t1 = Clock::now();
    if (debug) {
        // Taken before glFinish, so this is the time to issue the commands; the world time below
        // includes their completion.
        debugTimes.submit += seconds(t1 - start);
        glFinish();
        t1 = Clock::now();
        debugTimes.collect += collect;
        debugTimes.world += seconds(t1 - start);
    }
    // The interface is laid out while a software rasteriser's threads finish the 3D image
    // (the copy to the window below has to wait for it).
    if (softwareRasteriser) glFlush();
    const Clock::time_point layoutStart = Clock::now();
    ui->layout(sceneToDraw, camera);
    const double layoutSeconds = seconds(Clock::now() - layoutStart);
    if (debug) t1 = Clock::now();

    // To the window: resolve the samples, scale.
    if (!direct) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        // Once resolved, this image replaces the multisampled one as the source of the copy to the
        // window.
        if (resolved.fbo) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
            glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.fbo);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The blocks are copied at their exact multiple, even past the window's edge, where the
        // excess is dropped. Fitting them to the window instead would make some blocks wider than
        // others.
        if (block > 1)
            glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw * block, rh * block, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        else
            glBlitFramebuffer(0, 0, rw, rh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                              fullSize ? GL_NEAREST : GL_LINEAR);
    }
    if (softwareRasteriser) glFlush();  // the copy is rasterised while the interface is submitted
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    Clock::time_point t2 = t1;
    if (debug) {
        glFinish();
        t2 = Clock::now();
        debugTimes.present += seconds(t2 - t1);
    }

    // The interface is painted in order over the finished image, so neither depth nor the stencil
    // may reject its pixels.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    ui->submit();
    stats.uiDrawCalls = ui->lastDrawCalls();
    if (debug) {
        debugTimes.uiSubmit += layoutSeconds + seconds(Clock::now() - t2);
        glFinish();
        debugTimes.ui += layoutSeconds + seconds(Clock::now() - t2);
    }

    // Must come before the swap, after which the back buffer's contents are undefined. The
    // captured image includes the interface.
    if (pendingCaptureId != 0) writeCapture(dw, dh);
    // Timed before the swap, so that waiting for the display does not count as work and push the
    // quality down.
    endTiming(start, interval);
    window.swap();
    lastStart = start;
    started = true;
    // The cache is searched once in 120 frames, so a mesh may keep its GPU memory for that long
    // after its last user is gone.
    if (frame % 120 == 0) sweepMeshes();

    if (debugRate) debugTimes.intervals += interval;
    if (debugRate && !debug && ++debugTimes.frames == DebugTimes::kFrames) {
        std::fprintf(
            stderr, "rate: %.1f fps at %dx%d, quality %s rung %d, %d objects, %lld triangles\n",
            debugTimes.intervals > 0.0 ? DebugTimes::kFrames / debugTimes.intervals : 0.0, rw, rh,
            qualityName(quality.quality()), quality.rung(), stats.instances, stats.triangles);
        debugTimes = DebugTimes{};
    }
    if (debug && ++debugTimes.frames == DebugTimes::kFrames) {
        // Turns a sum of seconds over 30 frames into milliseconds per frame: 0.5 s in total comes
        // out as 16.67.
        const double k = 1e3 / DebugTimes::kFrames;
        std::fprintf(stderr,
                     "render: %.1f fps, %.2f ms per frame (collect %.2f, submit %.2f, world %.2f, "
                     "to window %.2f, "
                     "ui %.2f, of which submitted in %.2f) at %dx%d, %d samples, quality %s rung "
                     "%d, %d draws, %d objects, %lld "
                     "triangles, keeping to %.0f Hz\n",
                     debugTimes.intervals > 0.0 ? DebugTimes::kFrames / debugTimes.intervals : 0.0,
                     debugTimes.total * k, debugTimes.collect * k, debugTimes.submit * k,
                     debugTimes.world * k, debugTimes.present * k, debugTimes.ui * k,
                     debugTimes.uiSubmit * k, rw, rh, samples, qualityName(quality.quality()),
                     quality.rung(), stats.drawCalls3D, stats.instances, stats.triangles,
                     refreshHz);
        debugTimes = DebugTimes{};
    }
}

void GLRenderer::Impl::renderWorld(Scene& scene, const Camera& camera, Color sky,
                                   double& collectSeconds) {
    // The shape comes from Screen, not from the size of the 3D image, so rounding or blocky sizes
    // do not alter the projection. The floor of 1 avoids a division by zero at height 0.
    const float aspect = static_cast<float>(Screen::width()) / std::max(1, Screen::height());
    FrameView fv;
    fv.view = camera.drawnViewMatrix();
    fv.viewProj = camera.projectionMatrix(aspect) * fv.view;
    fv.seen = camera.viewVolume(aspect);
    fv.camPos = camera.drawnEye();
    fv.camForward = camera.transform().forward();
    fv.now = Time::time();

    const Clock::time_point collectStart = Clock::now();
    collect(scene, fv);
    batch(fv);
    collectSeconds = seconds(Clock::now() - collectStart);
    // Offsets into the stream exist from here on, and no batch may be added after it.
    const StreamOffsets at = buildStream();

    setFrameUniforms(fv.viewProj, fv.camPos, sky);
    // The state that the stages below build on. Each one that changes something must either put it
    // back or be followed by stages that set it themselves.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    stencilMode = -1;

    // Openings go first so that cuttable things find the stencil marks. Insides follow the opaque
    // draws, whose depth then hides an inside behind anything standing in front of it.
    drawOpenings(at.discs);
    drawOpaque();
    drawInsides();
    // A software rasteriser starts on what it has been given only when flushed: its
    // threads fill the opaque scene while this one prepares the rest of the frame.
    if (softwareRasteriser) glFlush();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are tested against the opaque depth but write none, so one does not cut holes
    // into another drawn after it.
    glDepthMask(GL_FALSE);
    drawShadows(fv, at.shadows);
    drawTransparent();
    drawEffects(fv);

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Collection: every active object with something to draw, in creation order (the particle
// effects draw from one generator in that order). Effects step, cut-outs become their
// openings and insides, and each mesh renderer inside the view becomes a draw record.
void GLRenderer::Impl::collect(Scene& scene, const FrameView& fv) {
    records.clear();
    cutoutDiscs.clear();
    // The lists are emptied but keep their storage. This must precede the reset of insideCount,
    // which says how many were in use.
    for (std::size_t i = 0; i < insideCount; ++i) insides[i].items.clear();
    insideCount = 0;
    effects.beginFrame();
    // Particles move in real time, so they keep their pace when the game's clock is scaled, and
    // stand still while it is paused. Trails get the scaled clock through fv.now.
    const float particleDt = Engine::paused() ? 0.0f : Time::unscaledDeltaTime();

    scene.forEachObject([&](GameObject& o) {
        const RenderParts& parts = o.renderParts();
        // An inactive object is passed over before its effects are reported, so its particles and
        // trails count as not seen in this frame.
        if (!parts.any() || !o.activeInHierarchy()) return;
        const Transform& t = o.transform();
        if (parts.particles) effects.particle(o, *parts.particles, particleDt);
        if (parts.trail) effects.trail(o, *parts.trail, fv.now);
        if (const StencilCutout* cut = parts.cutout) {
            const Vec3 s = t.lossyScale();
            // Scale is left out of this matrix because the openings apply it in their own way: x
            // and z stretch the radius, and y is not used. A radius of 0.5 under a scale of 2
            // makes a disc of radius 1.
            const Mat4 base =
                glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
            const float rx = cut->radius * s.x, rz = cut->radius * s.z;
            Instance d;
            for (Vec4& c : d.colors) c = Vec4(1.0f);
            d.model = base * glm::scale(Mat4(1.0f), Vec3(rx, 1.0f, rz));
            cutoutDiscs.push_back(d);
            if (cut->inside) {
                // The same circle, with the mesh stretched downwards or upwards by the cut-out's
                // depth, which the object's scale does not change.
                d.model = base * glm::scale(Mat4(1.0f), Vec3(rx, cut->depth, rz));
                insideFor(gpuMesh(cut->inside)).items.push_back(d);
            }
        }
        const MeshRenderer* r = parts.mesh;
        // This check comes after the effects and cut-outs, so an object whose mesh is missing or
        // switched off can still show those.
        if (!r || !r->enabled || !r->mesh) return;
        DrawRecord rec;
        rec.renderer = r;
        rec.model = t.localToWorldMatrix();
        rec.gpu = gpuMesh(r->mesh);
        // Bounding sphere against the view volume; wholly inside the sky-coloured fog it
        // would be drawn in the sky's own colour.
        const Vec3 localCentre = (rec.gpu->boundsMin + rec.gpu->boundsMax) * 0.5f;
        rec.centre = Vec3(rec.model * Vec4(localCentre, 1.0f));
        // The lengths of the matrix columns are the scales along the object's axes, whatever its
        // rotation. The half-extent is therefore measured along those axes, and the radius made
        // from it holds for any orientation: a half-extent of (3, 4, 0) gives 5.01.
        const Vec3 ax(glm::length(Vec3(rec.model[0])), glm::length(Vec3(rec.model[1])),
                      glm::length(Vec3(rec.model[2])));
        rec.half = (rec.gpu->boundsMax - rec.gpu->boundsMin) * 0.5f * ax;
        rec.radius = glm::length(rec.half) + 0.01f;
        if (!fv.seen.sees(rec.centre, rec.radius)) {
            ++stats.culled;
            return;
        }
        ++stats.instances;
        rec.meshId = r->mesh->id;
        const Mesh* drawn = r->mesh.get();
        // The coarse mesh is taken only if the rung wants it and the mesh has one; otherwise the
        // distant one is used, which may be null. Both share the same switching distance.
        const MeshPtr& standIn = coarseOn && drawn->coarse ? drawn->coarse : drawn->distant;
        // A mesh with distantBeyond 40 switches at 20 when the rung's scale is 0.5. The bounds in
        // the record remain those of the full mesh, so culling and shadows do not jump at the
        // switch.
        if (standIn && glm::length(rec.centre - fv.camPos) > drawn->distantBeyond * distantScale) {
            rec.gpu = gpuMesh(standIn);
            rec.meshId = standIn->id;
        }
        // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) turns the
        // winding round, (-1, -1, 1) does not.
        rec.mirrored = glm::determinant(glm::mat3(rec.model)) < 0.0f;
        rec.position = t.position();
        records.push_back(rec);
    });
    effects.endFrame();
}

// Batching: each record's draw groups join the batch of their (mesh, group, looks, cut)
// key; small things standing on the ground add a soft contact shadow.
void GLRenderer::Impl::batch(const FrameView& fv) {
    batchIndex.clear();
    for (std::size_t i = 0; i < batchCount; ++i) batches[i].items.clear();
    batchCount = 0;
    shadows.clear();
    const ContactShadows& cs = RenderSettings::contactShadows;
    for (const DrawRecord& rec : records) {
        const MeshRenderer& r = *rec.renderer;
        const std::uint32_t groups = static_cast<std::uint32_t>(rec.gpu->groups.size());
        for (std::uint32_t gi = 0; gi < groups; ++gi) {
            const DrawGroup& grp = rec.gpu->groups[gi];
            BatchKey key;
            key.mesh = rec.meshId;
            key.group = gi;
            key.cuttable = r.cuttable;
            key.mirrored = rec.mirrored;
            Instance inst;
            inst.model = rec.model;
            for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(kSlots); ++k) {
                // Slots the group does not have get a fixed white, and their looks in the key stay
                // at the default.
                if (k >= grp.slots) {
                    inst.colors[k] = Vec4(1.0f);
                    continue;
                }
                // Materials are numbered by sub-mesh over the whole mesh. In a mesh split after
                // four sub-meshes, slot 1 of the second group uses material 5. When the list is
                // too short its last material serves the rest, and a null entry falls back to the
                // default.
                const std::size_t slot = grp.firstSubMesh + k;
                const Material* mat = nullptr;
                if (slot < r.materials.size())
                    mat = r.materials[slot].get();
                else if (!r.materials.empty())
                    mat = r.materials.back().get();
                if (!mat) mat = &defaultMaterial;
                key.looks[k] = lookOf(*mat);
                inst.colors[k] = mat->color;
                inst.colors[k].a *= r.alpha;
                // A single see-through slot moves the whole group to the transparent pass, because
                // its slots are drawn by one call. The key takes this from the final alpha, so a
                // fading object changes batch as soon as it drops below 0.999.
                if (inst.colors[k].a < 0.999f) key.transparent = true;
            }
            Batch& b = batchFor(key, rec.gpu);
            b.items.push_back(inst);
            b.extent = std::max(b.extent, rec.radius);
            // Depth is measured along the view direction from the eye. The batch keeps its
            // farthest instance, so sorting works between batches and not between the instances
            // within one.
            if (key.transparent)
                b.sortDepth =
                    std::max(b.sortDepth, glm::dot(rec.centre - fv.camPos, fv.camForward));
        }
        if (!shadowsOn || !r.castShadow || r.cuttable) continue;
        const Vec3 pos = rec.position;
        const float foot = std::max(rec.half.x, rec.half.z);
        if (foot < cs.maxHalfWidth && pos.y > cs.minHeight && pos.y < cs.maxHeight &&
            rec.half.y > cs.minHalfHeight) {
            // k is 1 at height 0 and falls to 0 at maxHeight, so a rising object's shadow grows
            // wider and fainter. With maxHeight 2 and the object at 0.5, k is 0.75, the radius
            // 0.9875 of the foot and the alpha 0.85.
            const float k = 1.0f - pos.y / cs.maxHeight;
            const float rad = foot * (0.95f + 0.15f * (1.0f - k));
            Instance sh;
            // Placed under the centre of the bounds, not under the object's origin, and at a fixed
            // height whatever the object's own.
            sh.model = glm::translate(Mat4(1.0f), Vec3(rec.centre.x, cs.lift, rec.centre.z)) *
                       glm::scale(Mat4(1.0f), Vec3(rad, 1.0f, rad));
            for (Vec4& c : sh.colors) c = Vec4(1.0f, 1.0f, 1.0f, 0.4f + 0.6f * k);
            shadows.push_back(sh);
        }
    }
}

// One instance stream for the frame, uploaded once: mesh batches, then the cut-outs'
// openings, their insides and the shadows. Sorts the batches into their passes' orders.
GLRenderer::Impl::StreamOffsets GLRenderer::Impl::buildStream() {
    instanceStream.clear();
    opaque.clear();
    transparent.clear();
    for (std::size_t i = 0; i < batchCount; ++i) {
        Batch& b = batches[i];
        if (b.items.empty()) continue;
        // Offsets count instances, not bytes; drawInstances multiplies by the size. Sorting below
        // moves pointers alone, so the offsets stay right.
        b.offset = instanceStream.size();
        instanceStream.insert(instanceStream.end(), b.items.begin(), b.items.end());
        (b.key.transparent ? transparent : opaque).push_back(&b);
    }
    StreamOffsets at;
    at.discs = instanceStream.size();
    instanceStream.insert(instanceStream.end(), cutoutDiscs.begin(), cutoutDiscs.end());
    for (std::size_t i = 0; i < insideCount; ++i) {
        insides[i].offset = instanceStream.size();
        instanceStream.insert(instanceStream.end(), insides[i].items.begin(),
                              insides[i].items.end());
    }
    at.shadows = instanceStream.size();
    instanceStream.insert(instanceStream.end(), shadows.begin(), shadows.end());
    // One upload serves the whole 3D pass except particles and trails, which have a buffer of
    // their own. All lists must be in the stream by now.
    instanceBuffer.upload(GL_ARRAY_BUFFER, instanceStream.data(),
                          instanceStream.size() * sizeof(Instance));
    stats.meshBatches = static_cast<int>(opaque.size() + transparent.size());
    // Small things first, the wide ground last: whatever a figure or a building covers,
    // the depth test spares the ground's pixels there.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Batch* a, const Batch* b) { return a->extent < b->extent; });
    // Far to near, for blending.
    std::sort(transparent.begin(), transparent.end(),
              [](const Batch* a, const Batch* b) { return a->sortDepth > b->sortDepth; });
    return at;
}

// Things that can be cut are drawn where the stencil is not 1, others everywhere. The last choice
// is remembered to save calls, so a stage that sets the stencil function itself must put
// stencilMode back to -1 if calls to this follow.
void GLRenderer::Impl::stencilFor(bool outside) {
    if (stencilMode == (outside ? 1 : 0)) return;
    stencilMode = outside ? 1 : 0;
    if (outside)
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    else
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
}

// The openings: stencil 1 wherever a cut-out covers the screen, nothing drawn.
void GLRenderer::Impl::drawOpenings(std::size_t offset) {
    if (!cutoutDiscs.empty()) {
        GpuMesh* disc = gpuMesh(discMesh);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        // With the depth test off the mark covers the opening's full outline on screen. Nothing
        // has been drawn yet that it could be tested against.
        glDisable(GL_DEPTH_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        // Writes the reference value 1 wherever the disc covers a pixel. The disc is flat and has
        // no closed piece, so it is drawn without culling and marks the opening from either side.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        useLooks(plainProgram, unlitLooks, false);
        drawInstances(disc, disc->groups[0], offset, cutoutDiscs.size());
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }
    // Runs even when there are no cut-outs: from here on the marks are read and no longer changed.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::Impl::drawOpaque() {
    // Lists the batches once in 60 frames. A mesh released since collection has no name to show,
    // hence the question mark.
    if (debug && frame % 60 == 0) {
        for (Batch* b : opaque) {
            auto src = b->gpu->source.lock();
            std::fprintf(stderr, "batch %-28s x%-5zu %7zu tris\n", src ? src->name.c_str() : "?",
                         b->items.size(), b->items.size() * b->group.indexCount / 3);
        }
    }
    // On a software rasteriser the crowd is handed over in parts: its threads fill one part
    // while this one shades the next part's vertices.
    long long sinceFlush = 0;
    for (Batch* b : opaque) {
        // Order comes from the sort by size, so the stencil mode, program and looks are set per
        // batch; stencilFor and useLooks skip what is already in force.
        stencilFor(b->key.cuttable);
        useLooks(b->patterned ? patternProgram : plainProgram, b->key.looks);
        drawInstances(b->gpu, b->group, b->offset, b->items.size(), b->key.mirrored);
        // Counts triangles times instances, so one batch of 100 instances with 50 triangles each
        // passes the limit of 4000 by itself and is flushed at once.
        sinceFlush += static_cast<long long>(b->group.indexCount / 3) *
                      static_cast<long long>(b->items.size());
        if (softwareRasteriser && sinceFlush >= kFlushTriangles) {
            glFlush();
            sinceFlush = 0;
        }
    }
}

// What each cut-out shows inside its opening, only there: unlit, without fog.
void GLRenderer::Impl::drawInsides() {
    if (insideCount == 0) return;
    // The opposite of the test for cuttable things: an inside shows only through its opening. The
    // depth test stays on, so nearer opaque things still cover it.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    stencilMode = -1;
    useLooks(plainProgram, unlitLooks, false);
    for (std::size_t i = 0; i < insideCount; ++i)
        for (const DrawGroup& g : insides[i].gpu->groups)
            drawInstances(insides[i].gpu, g, insides[i].offset, insides[i].items.size());
}

void GLRenderer::Impl::drawShadows(const FrameView& fv, std::size_t offset) {
    if (shadows.empty() || !shadowsOn) return;
    GpuMesh* shadow = gpuMesh(shadowMesh);
    // Keeps shadows off the openings, where there is no ground to receive them.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    stencilMode = -1;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the shadow towards the eye in depth, so that it does not flicker
    // against the ground it lies almost level with.
    glPolygonOffset(-1.0f, -4.0f);
    shadowProgram.use();
    // The shadow program was bound directly, so the next useLooks must bind its mesh program anew.
    currentProgram = nullptr;
    shadowProgram.set("uViewProj", fv.viewProj);
    shadowProgram.set("uDarkness", RenderSettings::contactShadows.darkness);
    drawInstances(shadow, shadow->groups[0], offset, shadows.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws in the far-to-near order made by buildStream, with the blending set in renderWorld. Depth
// is not written, so the order decides what lies over what.
void GLRenderer::Impl::drawTransparent() {
    for (Batch* b : transparent) {
        stencilFor(b->key.cuttable);
        useLooks(b->patterned ? patternProgram : plainProgram, b->key.looks);
        drawInstances(b->gpu, b->group, b->offset, b->items.size(), b->key.mirrored);
    }
}

// Particles and trails, glowing over the scene.
void GLRenderer::Impl::drawEffects(const FrameView& fv) {
    effectVertices.clear();
    // The first two columns of the inverse view matrix are the camera's right and up directions in
    // the world, which the camera-facing geometry is spread along.
    const Mat4 inv = glm::inverse(fv.view);
    effects.build(fv.camPos, Vec3(inv[0]), Vec3(inv[1]), fv.now, effectVertices);
    stats.particles = static_cast<int>(effects.particleCount());
    if (effectVertices.empty()) return;
    // Effects are shown over the openings too. This is the last stage to use the stencil, and
    // stencilMode is reset at the start of the next 3D pass.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // The source colour is added in full and alpha alone decides how much of the background is
    // kept: with alpha 0 the effect purely adds light, with alpha 1 it covers.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    effectProgram.use();
    currentProgram = nullptr;
    effectProgram.set("uViewProj", fv.viewProj);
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

// Reads the finished window image, encodes it as PNG and hands it over. It waits for the GPU, so a
// frame with a capture takes longer.
void GLRenderer::Impl::writeCapture(int w, int h) {
    const std::uint64_t id = pendingCaptureId;
    const CaptureRequest request = std::move(pendingCapture);
    // The request is taken and cleared before delivery, so it is carried out once even if encoding
    // or writing fails.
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
        // In an image 1080 rows high, output row 0 comes from GL row 1079 and row 1079 from GL row
        // 0.
        const unsigned char* src = pixels.data() + static_cast<std::size_t>(h - 1 - y) * stride;
        unsigned char* dst = flipped.data() + static_cast<std::size_t>(y) * stride;
        std::copy(src, src + stride, dst);
        for (std::size_t x = 3; x < stride; x += 4) dst[x] = 255;
    }
    // Encoded in memory, then written in one checked step: a full disk or a refused target
    // leaves no partial file behind.
    std::vector<unsigned char> png;
    // The encoder may call back several times with pieces of the file, so the bytes are appended
    // and not assigned.
    const int encoded = stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<std::vector<unsigned char>*>(out);
            const auto* p = static_cast<const unsigned char*>(data);
            bytes->insert(bytes->end(), p, p + size);
        },
        &png, w, h, 4, flipped.data(), static_cast<int>(stride));
    // Delivery takes place even when encoding failed, so the requester hears of the failure. The
    // outcome is kept for lastCapturePath and lastCaptureWritten.
    const CaptureResult& r =
        ScreenCapture::deliver(id, request, png, encoded ? "" : "the image could not be encoded");
    lastCapturePath = r.path;
    lastCaptureWritten = r.written;
}

}  // namespace pg::render
