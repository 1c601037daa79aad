#pragma once
// Render data attached to scene objects. The renderer reads it; the game writes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pg {

// Geometry: triangles with per-vertex normals and colours, in sub-meshes. Sub-mesh i is
// drawn with material slot i of its renderer. Meshes are shared by every object that
// shows them and are immutable once built.
struct Mesh {
    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> colors;  // multiplied with the material colour; white when empty
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    std::uint64_t id = nextId();
    // A cheaper stand-in drawn instead of this mesh when the object's bounds centre lies
    // farther than `distantBeyond` from the camera: same sub-meshes in the same order (the
    // renderer's materials map onto it unchanged), fewer triangles for what a distant object
    // shows in a few pixels. Null: always this mesh.
    std::shared_ptr<const Mesh> distant;
    float distantBeyond = 0.0f;

    static std::uint64_t nextId() {
        static std::uint64_t n = 0;
        return ++n;
    }
};
using MeshPtr = std::shared_ptr<const Mesh>;

// A material: a main colour and a few look settings. Shared: changing the colour of the
// sky material changes the sky.
struct Material {
    std::string name;
    Color color{1.0f};
    Color emission{0.0f};
    float pattern = 0.0f;       // 0 plain; >0 checker/tiles scale for ground looks
    Color patternColor{0.0f};   // second colour of the pattern
    bool unlit = false;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public ComponentT<MeshRenderer> {
public:
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;  // one per sub-mesh
    bool enabled = true;
    bool castShadow = true;
    // Drawn only outside the hole's stencil mask (ground, street and overlays).
    bool outsideHole = false;
};

// Text in the 3D world, facing the camera (floating score labels).
class TextMesh : public ComponentT<TextMesh> {
public:
    std::string text;
    Color color{1.0f};
    float characterSize = 1.0f;  // world height of a line at scale 1
};

// Marks the hole mask: drawn into the stencil so that ground marked `outsideHole` is cut.
class HoleMaskShape : public ComponentT<HoleMaskShape> {
public:
    float radius = 0.5f;  // at scale 1
    int sides = 48;
};

// A trail left behind a moving object.
class TrailRenderer : public ComponentT<TrailRenderer> {
public:
    Color color{1.0f};
    float width = 0.2f;
    float time = 0.5f;  // seconds a point lives
    bool emitting = true;
};

// A simple particle burst/stream effect, shown while its object is active.
class ParticleEffect : public ComponentT<ParticleEffect> {
public:
    enum class Kind { Firework, Vortex, Sparkle };
    Kind kind = Kind::Sparkle;
    Color color{1.0f};
    float size = 1.0f;
};

// Scene-wide render settings.
struct RenderSettings {
    static inline MaterialPtr skyMaterial;
    static inline Color fogColor{0.8f, 0.9f, 1.0f, 1.0f};
    // The far street melts into the sky: the fog takes the sky material's colour.
    static inline bool fogFollowsSky = true;
    static inline float fogStart = 25.0f;
    static inline float fogEnd = 70.0f;
    static inline Vec3 sunDirection{-0.4f, -1.0f, 0.35f};
};

}  // namespace pg
