#pragma once
// Particle effects and trails: simulated on the CPU each frame from the scene's
// `ParticleEffect` and `TrailRenderer` components and drawn as camera-facing geometry in
// one vertex stream. State lives per scene object and goes when the object is no longer
// seen (destroyed or hidden).
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"

namespace pg {
class Scene;
class GameObject;
}  // namespace pg

namespace pg::render {

struct EffectVertex {
    Vec3 position;
    Vec2 uv;  // y < 0: ribbon vertex
    Vec4 color;
};

class Effects {
  public:
    // Call once per rendered frame with the objects that carry effects this frame.
    // `dt` is the time the particles advance; `now` is the scaled clock the trails age by.
    void beginFrame();
    void particle(const GameObject& obj, const ParticleEffect& fx, float dt);
    void trail(const GameObject& obj, const TrailRenderer& tr, double now);
    void endFrame();

    // Camera-facing geometry of everything live, appended to `out` as triangles.
    void build(Vec3 cameraPosition, Vec3 cameraRight, Vec3 cameraUp, double now,
               std::vector<EffectVertex>& out) const;
    std::size_t particleCount() const;

  private:
    struct Particle {
        Vec3 position, velocity;
        Vec4 color;
        float age, life, size;
        float spin;
        bool twinkle;  // grows then shrinks instead of fading
    };
    struct Emitter {
        std::vector<Particle> particles;
        float clock = 0.0f;
        float nextBurst = 0.0f;
        bool seen = false;
    };
    struct TrailPoint {
        Vec3 position;
        double time;
    };
    struct Trail {
        std::vector<TrailPoint> points;
        Color color{1.0f};
        float width = 0.2f;
        float time = 0.5f;
        bool seen = false;
    };

    float draw(const RandomRange& r);
    Vec3 drawInBox(Vec3 pivot, Vec3 box);
    void emit(Emitter& e, const ParticleEmitter& fx);
    void spawn(Emitter& e, const ParticleEmitter& fx, Vec3 centre, const Color& main,
               const Color& accent, int index);
    void step(Emitter& e, const ParticleEmitter& fx, float dt);

    std::unordered_map<std::uint64_t, Emitter> emitters_;
    std::unordered_map<std::uint64_t, Trail> trails_;
    std::unordered_map<std::uint64_t, Mat4> originOf_;
    std::mt19937 rng_{12345u};
};

}  // namespace pg::render
