#include "platform/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace pg::render {

namespace {

constexpr float kTau = 6.2831853f;
constexpr std::size_t kMaxParticlesPerEmitter = 600;

const Color kFireworkColors[] = {
    {1.0f, 0.82f, 0.2f, 1.0f},  {1.0f, 0.35f, 0.6f, 1.0f}, {0.35f, 0.85f, 1.0f, 1.0f},
    {0.45f, 1.0f, 0.45f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},  {0.75f, 0.5f, 1.0f, 1.0f},
};

}  // namespace

void Effects::beginFrame() {
    for (auto& [id, e] : emitters_) e.seen = false;
    for (auto& [id, t] : trails_) t.seen = false;
}

void Effects::endFrame() {
    std::erase_if(emitters_, [](const auto& kv) { return !kv.second.seen; });
    std::erase_if(trails_, [](const auto& kv) { return !kv.second.seen; });
    std::erase_if(originOf_, [this](const auto& kv) { return !emitters_.count(kv.first); });
}

void Effects::spawnFirework(Emitter& e, Vec3 centre, const ParticleEffect& fx) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Vec3 burst =
        centre + Vec3((u(rng_) - 0.5f) * 4.4f, u(rng_) * 2.2f, (u(rng_) - 0.5f) * 1.5f) * fx.size;
    const Color& c = kFireworkColors[static_cast<std::size_t>(u(rng_) * 5.999f)];
    const Color& c2 = kFireworkColors[static_cast<std::size_t>(u(rng_) * 5.999f)];
    const int n = 72;
    for (int i = 0; i < n && e.particles.size() < kMaxParticlesPerEmitter; ++i) {
        float z = u(rng_) * 2.0f - 1.0f, a = u(rng_) * kTau;
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 dir(r * std::cos(a), z, r * std::sin(a));
        float speed = (2.6f + u(rng_) * 1.4f) * fx.size;
        Particle p;
        p.position = burst;
        p.velocity = dir * speed;
        p.color = (i % 3 == 0) ? c2 : c;
        p.age = 0.0f;
        p.life = 0.9f + u(rng_) * 0.6f;
        p.size = (0.15f + u(rng_) * 0.1f) * fx.size;
        p.spin = 0.0f;
        p.twinkle = false;
        e.particles.push_back(p);
    }
}

void Effects::stepParticles(Emitter& e, float dt, float gravity, float drag) {
    for (Particle& p : e.particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= std::max(0.0f, 1.0f - drag * dt);
        p.position += p.velocity * dt;
    }
    std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
}

void Effects::particle(const GameObject& obj, const ParticleEffect& fx, float dt) {
    Emitter& e = emitters_[obj.id()];
    e.seen = true;
    // Particles live in the emitter's space: an effect carried by the camera stays in view.
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    e.clock += dt;
    switch (fx.kind) {
        case ParticleEffect::Kind::Firework:
            while (e.clock >= e.nextBurst) {
                spawnFirework(e, Vec3(0.0f), fx);
                e.nextBurst += 0.35f + u(rng_) * 0.3f;
            }
            stepParticles(e, dt, 3.2f, 1.1f);
            break;
        case ParticleEffect::Kind::Vortex: {
            while (e.clock >= e.nextBurst && e.particles.size() < kMaxParticlesPerEmitter) {
                e.nextBurst += 1.0f / 90.0f;
                Particle p;
                float a = u(rng_) * kTau;
                float radius = (1.1f + u(rng_) * 0.5f) * fx.size;
                p.position =
                    Vec3(std::cos(a) * radius, 0.05f + u(rng_) * 0.4f, std::sin(a) * radius);
                p.velocity = Vec3(0.0f);
                p.color = (u(rng_) < 0.3f) ? Color(1.0f) : fx.color;
                p.age = 0.0f;
                p.life = 0.9f + u(rng_) * 0.5f;
                p.size = (0.07f + u(rng_) * 0.06f) * fx.size;
                p.spin = a;
                p.twinkle = false;
                e.particles.push_back(p);
            }
            // Spiral inwards and down into the centre.
            for (Particle& p : e.particles) {
                p.age += dt;
                float k = p.age / p.life;
                float radius = glm::length(Vec2(p.position.x, p.position.z));
                radius = std::max(0.0f, radius - dt * 1.2f * fx.size);
                p.spin += dt * (3.0f + 4.0f * k);
                p.position.x = std::cos(p.spin) * radius;
                p.position.z = std::sin(p.spin) * radius;
                p.position.y -= dt * 0.5f * k;
            }
            std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
            break;
        }
        case ParticleEffect::Kind::Sparkle:
            while (e.clock >= e.nextBurst) {
                e.nextBurst += 0.18f + u(rng_) * 0.25f;
                Particle p;
                p.position = Vec3(u(rng_) - 0.5f, u(rng_) - 0.3f, u(rng_) - 0.5f) * 0.8f * fx.size;
                p.velocity = Vec3(0.0f, 0.15f, 0.0f) * fx.size;
                p.color = (u(rng_) < 0.5f) ? Color(1.0f) : fx.color;
                p.age = 0.0f;
                p.life = 0.45f + u(rng_) * 0.3f;
                p.size = (0.16f + u(rng_) * 0.1f) * fx.size;
                p.spin = 0.0f;
                p.twinkle = true;
                e.particles.push_back(p);
            }
            stepParticles(e, dt, 0.0f, 0.0f);
            break;
    }
    // The emitter's current pose places its particles.
    originOf_[obj.id()] = obj.transform().localToWorldMatrix();
}

void Effects::trail(const GameObject& obj, const TrailRenderer& tr, double now) {
    Trail& t = trails_[obj.id()];
    t.seen = true;
    t.color = tr.color;
    t.width = tr.width;
    t.time = std::max(0.01f, tr.time);
    std::erase_if(t.points, [&](const TrailPoint& p) { return now - p.time > t.time; });
    if (!tr.emitting) return;
    Vec3 pos = obj.transform().position();
    if (t.points.empty() || glm::length(pos - t.points.back().position) > 0.04f)
        t.points.push_back({pos, now});
    else
        t.points.back().time = now;
}

std::size_t Effects::particleCount() const {
    std::size_t n = 0;
    for (const auto& [id, e] : emitters_) n += e.particles.size();
    return n;
}

void Effects::build(Vec3 camPos, Vec3 right, Vec3 up, double now,
                    std::vector<EffectVertex>& out) const {
    auto quad = [&](Vec3 c, float size, Vec4 color) {
        Vec3 r = right * size, u = up * size;
        EffectVertex a{c - r - u, {0, 0}, color}, b{c + r - u, {1, 0}, color};
        EffectVertex d{c + r + u, {1, 1}, color}, e{c - r + u, {0, 1}, color};
        out.insert(out.end(), {a, b, d, a, d, e});
    };
    for (const auto& [id, e] : emitters_) {
        auto it = originOf_.find(id);
        if (it == originOf_.end()) continue;
        const Mat4& m = it->second;
        for (const Particle& p : e.particles) {
            float k = p.age / p.life;
            float size = p.size;
            float alpha = 1.0f - k * k;
            if (p.twinkle) {
                float tw = std::sin(k * 3.14159265f);
                size *= tw;
                alpha = 1.0f;
            }
            Vec3 world = Vec3(m * Vec4(p.position, 1.0f));
            quad(world, size, Vec4(Vec3(p.color), p.color.a * alpha));
        }
    }
    for (const auto& [id, t] : trails_) {
        if (t.points.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < t.points.size(); ++i) {
            const TrailPoint& p0 = t.points[i];
            const TrailPoint& p1 = t.points[i + 1];
            Vec3 dir = p1.position - p0.position;
            if (glm::length(dir) < 1e-5f) continue;
            auto side = [&](const TrailPoint& p) {
                Vec3 toCam = glm::normalize(camPos - p.position);
                Vec3 s = glm::cross(glm::normalize(dir), toCam);
                float len = glm::length(s);
                float fade = 1.0f - static_cast<float>((now - p.time) / t.time);
                fade = std::clamp(fade, 0.0f, 1.0f);
                return std::pair<Vec3, float>(
                    len > 1e-5f ? s / len * (t.width * 0.5f * fade) : Vec3(0.0f), fade);
            };
            auto [s0, f0] = side(p0);
            auto [s1, f1] = side(p1);
            Vec4 c0(Vec3(t.color), t.color.a * f0), c1(Vec3(t.color), t.color.a * f1);
            EffectVertex a{p0.position - s0, {0, -1}, c0}, b{p0.position + s0, {0, -1}, c0};
            EffectVertex c{p1.position + s1, {0, -1}, c1}, d{p1.position - s1, {0, -1}, c1};
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
}

}  // namespace pg::render
