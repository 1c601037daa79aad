/*
 * Simulates particle emitters and ribbon trails on the CPU and turns them into camera-facing
 * triangles. Between beginFrame and endFrame, particle and trail are called for the objects that
 * still have an effect; endFrame drops the state of objects that were not mentioned. Emitters and
 * trails are kept by object id across frames, and the emitters draw from one random generator.
 * Particles live in their emitter's local space and are placed by the object's matrix only in
 * build, while trail points are stored in world space. build changes no state and appends to the
 * vertex list without clearing it.
 */
#include "platform/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace pg::render {

namespace {

constexpr float kTau = 6.2831853f;
constexpr std::size_t kMaxParticlesPerEmitter = 600;

}  // namespace

void Effects::beginFrame() {
    for (auto& [id, e] : emitters_) e.seen = false;
    for (auto& [id, t] : trails_) t.seen = false;
}

void Effects::endFrame() {
    std::erase_if(emitters_, [](const auto& kv) { return !kv.second.seen; });
    std::erase_if(trails_, [](const auto& kv) { return !kv.second.seen; });
    // Must follow the erasure of emitters above, since a pose is dropped only once its emitter is
    // gone.
    std::erase_if(originOf_, [this](const auto& kv) { return !emitters_.count(kv.first); });
}

float Effects::draw(const RandomRange& r) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // span is a width, not an upper bound: min 2 with span 3 gives values from 2 to 5.
    return r.min + u(rng_) * r.span;
}

Vec3 Effects::drawInBox(Vec3 pivot, Vec3 box) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // z first: the order is part of the picture (the generator is shared by every emitter).
    const float z = u(rng_), y = u(rng_), x = u(rng_);
    // The pivot is a fraction of the box: with pivot 0.5 and a box side of 4, that axis runs from
    // -2 to 2.
    return (Vec3(x, y, z) - pivot) * box;
}

void Effects::spawn(Emitter& e, const ParticleEmitter& fx, Vec3 centre, const Color& main,
                    const Color& accent, int index) {
    if (e.particles.size() >= kMaxParticlesPerEmitter) return;
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Particle p;
    p.spin = 0.0f;
    switch (fx.shape) {
        case ParticleEmitter::Shape::Point:
            p.position = centre;
            break;
        case ParticleEmitter::Shape::Box:
            p.position = centre + drawInBox(fx.boxPivot, fx.box) * fx.size;
            break;
        case ParticleEmitter::Shape::Ring: {
            const float a = u(rng_) * kTau;
            const float radius = draw(fx.ringRadius) * fx.size;
            const float height = draw(fx.ringHeight) * fx.size;
            p.position = centre + Vec3(std::cos(a) * radius, height, std::sin(a) * radius);
            // A swirl rebuilds x and z from spin, so spin has to start at the ring angle or the
            // particle would jump on its first step.
            p.spin = a;
            break;
        }
    }
    p.velocity = fx.velocity * fx.size;
    if (fx.speed.min != 0.0f || fx.speed.span != 0.0f) {
        // A uniform height and a uniform turn spread directions evenly over the sphere; z = 0.6,
        // for example, leaves a horizontal radius of 0.8.
        const float z = u(rng_) * 2.0f - 1.0f, a = u(rng_) * kTau;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vec3 dir(r * std::cos(a), z, r * std::sin(a));
        p.velocity += dir * (draw(fx.speed) * fx.size);
    }
    if (!fx.palette.empty())
        p.color = fx.accentEvery > 0 && index % fx.accentEvery == 0 ? accent : main;
    else if (fx.accentChance > 0.0f)
        p.color = u(rng_) < fx.accentChance ? fx.accent : fx.color;
    else
        p.color = fx.color;
    p.age = 0.0f;
    p.life = draw(fx.life);
    p.size = draw(fx.particleSize) * fx.size;
    p.twinkle = fx.twinkle;
    e.particles.push_back(p);
}

void Effects::emit(Emitter& e, const ParticleEmitter& fx) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto pause = [&] {
        return fx.intervalJitter != 0.0f ? fx.interval + u(rng_) * fx.intervalJitter : fx.interval;
    };
    // A non-positive interval would never catch up with the clock.
    if (!(fx.interval > 0.0f) && !(fx.intervalJitter > 0.0f)) return;
    if (fx.emission == ParticleEmitter::Emission::Stream) {
        // One pass may owe several particles: with nextBurst at 0, an interval of 0.1 and the
        // clock at 0.35, four are spawned. At the cap the loop stops without moving nextBurst, so
        // the backlog waits for room.
        while (e.clock >= e.nextBurst && e.particles.size() < kMaxParticlesPerEmitter) {
            e.nextBurst += pause();
            spawn(e, fx, Vec3(0.0f), fx.color, fx.accent, 0);
        }
        return;
    }
    while (e.clock >= e.nextBurst) {
        Vec3 centre(0.0f);
        if (fx.burstBox != Vec3(0.0f))
            centre = centre + drawInBox(fx.burstPivot, fx.burstBox) * fx.size;
        Color main = fx.color, accent = fx.accent;
        if (!fx.palette.empty()) {
            // Just under the size, so that the truncated index stays in range: three colours give
            // 0 to 2.999, hence 0, 1 or 2. The min covers rounding in large palettes.
            const float last = static_cast<float>(fx.palette.size()) - 0.001f;
            main = fx.palette[std::min(fx.palette.size() - 1,
                                       static_cast<std::size_t>(u(rng_) * last))];
            accent = fx.palette[std::min(fx.palette.size() - 1,
                                         static_cast<std::size_t>(u(rng_) * last))];
        }
        // Particles over the cap are lost here, because nextBurst advances whether or not the
        // whole burst fitted.
        for (int i = 0; i < fx.count && e.particles.size() < kMaxParticlesPerEmitter; ++i)
            spawn(e, fx, centre, main, accent, i);
        e.nextBurst += pause();
    }
}

void Effects::step(Emitter& e, const ParticleEmitter& fx, float dt) {
    const bool swirl = fx.swirlInward != 0.0f || fx.swirlTurn != 0.0f ||
                       fx.swirlTurnGrowth != 0.0f || fx.swirlSink != 0.0f;
    for (Particle& p : e.particles) {
        p.age += dt;
        p.velocity.y -= fx.gravity * dt;
        // Clamped at zero so that a long frame stops the particle instead of reversing it: drag 5
        // over 0.3 s would otherwise give a factor of -0.5.
        p.velocity *= std::max(0.0f, 1.0f - fx.drag * dt);
        p.position += p.velocity * dt;
        if (!swirl) continue;
        const float k = p.age / p.life;
        // The radius comes from the position just moved by velocity, but the angle comes from spin
        // alone, so velocity can change a swirling particle's distance from the axis and not its
        // bearing.
        float radius = glm::length(Vec2(p.position.x, p.position.z));
        radius = std::max(0.0f, radius - dt * fx.swirlInward * fx.size);
        p.spin += dt * (fx.swirlTurn + fx.swirlTurnGrowth * k);
        p.position.x = std::cos(p.spin) * radius;
        p.position.z = std::sin(p.spin) * radius;
        p.position.y -= dt * fx.swirlSink * k;
    }
    // Survivors have age below life, which keeps the age fraction in build under 1 and its divisor
    // above zero.
    std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
}

void Effects::particle(const GameObject& obj, const ParticleEffect& effect, float dt) {
    Emitter& e = emitters_[obj.id()];
    e.seen = true;
    e.clock += dt;
    // Emitting before stepping means that new particles already age and move by dt in the frame
    // they appear.
    emit(e, effect.emitter);
    step(e, effect.emitter, dt);
    // The emitter's current pose places its particles.
    originOf_[obj.id()] = obj.transform().localToWorldMatrix();
}

void Effects::trail(const GameObject& obj, const TrailRenderer& tr, double now) {
    Trail& t = trails_[obj.id()];
    t.seen = true;
    t.color = tr.color;
    t.width = tr.width;
    // The floor keeps the fade in build from dividing by zero.
    t.time = std::max(0.01f, tr.time);
    std::erase_if(t.points, [&](const TrailPoint& p) { return now - p.time > t.time; });
    // A trail that stopped emitting still counts as seen, so its remaining points fade out instead
    // of vanishing.
    if (!tr.emitting) return;
    Vec3 pos = obj.transform().position();
    // Points are laid only after 0.04 units of travel. Below that the newest point just has its
    // time renewed, so it does not expire while the object rests.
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
        // size is a half-width: the square spans twice that along each camera axis.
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
            // A twinkling particle swells from nothing to full size at half its life and shrinks
            // back at constant opacity; the others keep their size and fade, still at 0.75 opacity
            // halfway.
            if (p.twinkle) {
                float tw = std::sin(k * 3.14159265f);
                size *= tw;
                alpha = 1.0f;
            }
            // Only the centre goes through the matrix, so an object's scale spreads its particles
            // apart without enlarging them.
            Vec3 world = Vec3(m * Vec4(p.position, 1.0f));
            quad(world, size, Vec4(Vec3(p.color), p.color.a * alpha));
        }
    }
    for (const auto& entry : trails_) {
        const auto& t = entry.second;  // a plain name: lambdas below capture it
        if (t.points.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < t.points.size(); ++i) {
            const TrailPoint& p0 = t.points[i];
            const TrailPoint& p1 = t.points[i + 1];
            Vec3 dir = p1.position - p0.position;
            // Normalising a segment this short would divide by almost zero.
            if (glm::length(dir) < 1e-5f) continue;
            auto side = [&](const TrailPoint& p) {
                Vec3 toCam = glm::normalize(camPos - p.position);
                // Perpendicular to both the segment and the view direction, so the ribbon faces
                // the camera. Its half-width shrinks with age: width 0.2 and a point 0.2 s old in
                // a 0.5 s trail give a fade of 0.6 and an offset of 0.06. Seen end on, the cross
                // product vanishes and the offset is zero.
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
            // The -1 lies outside the 0 to 1 range of particle quads, which keeps the two kinds of
            // vertex distinguishable in the shared list.
            EffectVertex a{p0.position - s0, {0, -1}, c0}, b{p0.position + s0, {0, -1}, c0};
            EffectVertex c{p1.position + s1, {0, -1}, c1}, d{p1.position - s1, {0, -1}, c1};
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
}

}  // namespace pg::render
