/*
 * Fills in the settings of three particle emitters and returns them by value; nothing is emitted
 * here. Each function starts from a default emitter, so a field it does not set keeps the engine's
 * default. The firework comes in bursts, the other two are continuous streams.
 */
#include "game/scene/Particles.h"

namespace game::particles {

using pg::Color;
using pg::ParticleEmitter;
using pg::Vec3;

ParticleEmitter firework() {
    ParticleEmitter e;
    e.emission = ParticleEmitter::Emission::Burst;
    e.count = 72;
    e.interval = 0.35f;
    e.intervalJitter = 0.3f;
    e.burstBox = Vec3(4.4f, 2.2f, 1.5f);
    e.burstPivot = Vec3(0.5f, 0.0f, 0.5f);
    e.shape = ParticleEmitter::Shape::Point;
    e.speed = {2.6f, 1.4f};
    e.gravity = 3.2f;
    e.drag = 1.1f;
    e.life = {0.9f, 0.6f};
    e.particleSize = {0.15f, 0.1f};
    // Sets a palette where the other two effects set `color` and `accent`.
    e.palette = {{1.0f, 0.82f, 0.2f, 1.0f},  {1.0f, 0.35f, 0.6f, 1.0f}, {0.35f, 0.85f, 1.0f, 1.0f},
                 {0.45f, 1.0f, 0.45f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},  {0.75f, 0.5f, 1.0f, 1.0f}};
    e.accentEvery = 3;
    return e;
}

ParticleEmitter vortex() {
    ParticleEmitter e;
    e.emission = ParticleEmitter::Emission::Stream;
    // About sixteen times shorter than the sparkle's 0.18, so the swirl is dense, not separate
    // glints.
    e.interval = 1.0f / 90.0f;
    e.shape = ParticleEmitter::Shape::Ring;
    e.ringRadius = {1.1f, 0.5f};
    e.ringHeight = {0.05f, 0.4f};
    e.swirlInward = 1.2f;
    e.swirlTurn = 3.0f;
    e.swirlTurnGrowth = 4.0f;
    e.swirlSink = 0.5f;
    e.life = {0.9f, 0.5f};
    e.particleSize = {0.07f, 0.06f};
    e.color = Color(1.0f);
    e.accent = Color(1.0f);
    e.accentChance = 0.3f;
    return e;
}

ParticleEmitter sparkle(Color color, float size) {
    ParticleEmitter e;
    e.emission = ParticleEmitter::Emission::Stream;
    e.interval = 0.18f;
    e.intervalJitter = 0.25f;
    e.shape = ParticleEmitter::Shape::Box;
    e.box = Vec3(0.8f);
    e.boxPivot = Vec3(0.5f, 0.3f, 0.5f);
    e.velocity = Vec3(0.0f, 0.15f, 0.0f);
    e.life = {0.45f, 0.3f};
    e.particleSize = {0.16f, 0.1f};
    e.color = color;
    // Stays the same whatever `color` the caller passes.
    e.accent = Color(1.0f);
    e.accentChance = 0.5f;
    e.twinkle = true;
    // Only this field follows the caller's size; the box and particle sizes above are fixed
    // numbers.
    e.size = size;
    return e;
}

}  // namespace game::particles
