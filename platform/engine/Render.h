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
    // Coarser still, for a renderer drawing a small image (its cheapest quality rungs): drawn
    // there in place of both from `distantBeyond` on. Same sub-meshes. Null: none.
    std::shared_ptr<const Mesh> coarse;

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
    float pattern = 0.0f;      // 0 plain; >0 checker/tiles scale for ground looks
    Color patternColor{0.0f};  // second colour of the pattern
    bool unlit = false;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public ComponentT<MeshRenderer> {
  public:
    MeshRenderer() : ComponentT(RenderRole::Mesh) {}
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;  // one per sub-mesh
    bool enabled = true;
    bool castShadow = true;
    // Cut by every stencil cut-out: not drawn where a cut-out's opening covers it.
    bool cuttable = false;
    // Multiplies the alpha of every material slot: below 1 the object is drawn see-through,
    // with the transparent objects.
    float alpha = 1.0f;
};

// Text in the 3D world, facing the camera (floating score labels).
class TextMesh : public ComponentT<TextMesh> {
  public:
    TextMesh() : ComponentT(RenderRole::Label) {}
    std::string text;
    Color color{1.0f};
    float characterSize = 1.0f;  // world height of a line at scale 1
};

// An opening cut into every surface drawn with `MeshRenderer::cuttable`: seen from the
// camera, those surfaces are not drawn where the cut-out's horizontal disc covers them, and
// `inside` is drawn there instead (only there), unlit and without fog. `inside` is a shape
// of unit radius reaching from y 0 down to y −1, scaled to `radius` across and `depth`
// downwards: the walls and floor of a pit. Without one the opening shows what lies behind.
class StencilCutout : public ComponentT<StencilCutout> {
  public:
    StencilCutout() : ComponentT(RenderRole::Cutout) {}
    float radius = 0.5f;  // at the object's scale 1
    float depth = 1.0f;   // world units, whatever the object's scale
    MeshPtr inside;
};

// A trail left behind a moving object.
class TrailRenderer : public ComponentT<TrailRenderer> {
  public:
    TrailRenderer() : ComponentT(RenderRole::Trail) {}
    Color color{1.0f};
    float width = 0.2f;
    float time = 0.5f;  // seconds a point lives
    bool emitting = true;
};

// A random quantity: `min` plus a uniform draw from 0 up to `span`.
struct RandomRange {
    float min = 0.0f;
    float span = 0.0f;
};

// How a particle effect emits, moves and looks. Lengths and speeds are in the emitter's
// space, multiplied by `size`. Every random draw comes from the renderer's one seeded
// generator, in a fixed order, so the same frames show the same particles.
struct ParticleEmitter {
    // Stream: one particle every `interval` (plus up to `intervalJitter`) seconds, while the
    // emitter holds fewer than its limit. Burst: `count` particles at once, then a pause of
    // `interval` (plus up to `intervalJitter`).
    enum class Emission { Stream, Burst };
    Emission emission = Emission::Stream;
    float interval = 0.2f;
    float intervalJitter = 0.0f;
    int count = 1;

    // A burst's centre, drawn once per burst: (a random point of the unit cube − `burstPivot`)
    // × `burstBox`. A zero box keeps every burst at the emitter's origin.
    Vec3 burstBox{0.0f};
    Vec3 burstPivot{0.5f};

    // Where a particle starts, about its burst's centre. Point: at the centre. Box: at
    // (a random point of the unit cube − `boxPivot`) × `box`. Ring: on the horizontal circle
    // of radius `ringRadius` at a random angle, `ringHeight` above the centre.
    enum class Shape { Point, Box, Ring };
    Shape shape = Shape::Point;
    Vec3 box{1.0f};
    Vec3 boxPivot{0.5f};
    RandomRange ringRadius{1.0f, 0.0f};
    RandomRange ringHeight{0.0f, 0.0f};

    // Motion: a starting `velocity`, plus `speed` in a random direction (none drawn when the
    // range is zero); then gravity (downwards, per second) and drag (the fraction of speed lost
    // per second).
    Vec3 velocity{0.0f};
    RandomRange speed{0.0f, 0.0f};
    float gravity = 0.0f;
    float drag = 0.0f;

    // Swirl about the emitter's vertical axis: each particle moves inwards at `swirlInward`,
    // turns at `swirlTurn` radians a second (plus `swirlTurnGrowth` by the end of its life)
    // and sinks at up to `swirlSink` by the end of its life. All zero: no swirl. A particle
    // starts its turn at its ring angle (Ring), or at 0.
    float swirlInward = 0.0f;
    float swirlTurn = 0.0f;
    float swirlTurnGrowth = 0.0f;
    float swirlSink = 0.0f;

    RandomRange life{1.0f, 0.0f};          // seconds
    RandomRange particleSize{0.1f, 0.0f};  // half the side of a particle's square

    // Colours. With a palette, each burst draws a main and an accent colour from it and every
    // `accentEvery`-th particle of the burst (the first included) takes the accent. Without
    // one, particles take `color`, or `accent` with the chance `accentChance`.
    Color color{1.0f};
    Color accent{1.0f};
    float accentChance = 0.0f;
    std::vector<Color> palette;
    int accentEvery = 0;

    // Fading: alpha falls away over the life; twinkling particles instead keep their alpha and
    // grow then shrink.
    bool twinkle = false;
    float size = 1.0f;
};

// A particle effect, shown while its object is active. Particles live in the object's space
// (an effect carried by the camera stays in view), placed by the object's current pose.
class ParticleEffect : public ComponentT<ParticleEffect> {
  public:
    ParticleEffect() : ComponentT(RenderRole::Particles) {}
    ParticleEmitter emitter;
};

// Soft contact shadows on the ground plane y = 0, under the small things that stand near
// it: a renderer casts one when its object's position lies between `minHeight` and
// `maxHeight`, its bounds' half-width is under `maxHalfWidth` and its half-height over
// `minHalfHeight` (cuttable renderers, the ground itself, cast none). A shadow is its
// bounds' width, grows a little and fades with height, and lies `lift` above the plane.
// `darkness` is its centre's at the ground.
struct ContactShadows {
    float maxHalfWidth = 1.0f;
    float minHalfHeight = 0.02f;
    float minHeight = -0.05f;
    float maxHeight = 2.0f;
    float lift = 0.01f;
    float darkness = 0.3f;
};

// Scene-wide render settings.
struct RenderSettings {
    static inline MaterialPtr skyMaterial;
    static inline Color fogColor{0.8f, 0.9f, 1.0f, 1.0f};
    // The far scene melts into the sky: the fog takes the sky material's colour.
    static inline bool fogFollowsSky = true;
    static inline float fogStart = 25.0f;
    static inline float fogEnd = 70.0f;
    static inline Vec3 sunDirection{-0.4f, -1.0f, 0.35f};

    static inline ContactShadows contactShadows;
};

}  // namespace pg
