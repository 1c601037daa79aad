/*
 * Drives one particle emitter frame by frame and checks how many particles live, where they appear
 * and how they move. EmitterRun holds the scene, the object with its ParticleEffect and the
 * Effects under test; a test sets the emitter's fields, then play steps the simulation. Results
 * come back through particleCount and through the vertices that build writes, which
 * particleCentres reduces to points. Particles carry over between play calls on one EmitterRun, so
 * a test can change the emitter halfway and go on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/render/Effects.h"

namespace {

using pg::ParticleEffect;
using pg::ParticleEmitter;
using pg::Vec3;
using pg::render::Effects;
using pg::render::EffectVertex;

// The centres of the particles' squares, in world space.
std::vector<Vec3> particleCentres(const Effects& fx) {
    std::vector<EffectVertex> v;
    fx.build(Vec3(0, 0, -10), Vec3(1, 0, 0), Vec3(0, 1, 0), 0.0, v);
    std::vector<Vec3> out;
    // Each particle is six vertices, two triangles; vertices 0 and 2 are opposite corners, so
    // their mean is the centre.
    for (std::size_t i = 0; i + 5 < v.size(); i += 6)
        out.push_back((v[i].position + v[i + 2].position) * 0.5f);
    return out;
}

struct EmitterRun {
    // Each of the next two members is initialised from the one above it, so their order must stay.
    pg::Scene scene{"effects"};
    pg::GameObject* obj = scene.createObject("emitter");
    ParticleEffect* effect = obj->addComponent<ParticleEffect>();
    Effects effects;

    void play(float seconds, float dt = 0.01f) {
        // The slack absorbs rounding: a hundred float steps of 0.01 may sum to just under 1, which
        // would otherwise run an extra frame.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            effects.beginFrame();
            // An inactive object is not reported between beginFrame and endFrame, though the frame
            // itself still runs.
            if (obj->activeInHierarchy()) effects.particle(*obj, *effect, dt);
            effects.endFrame();
        }
    }
};

TEST(Effects, StreamsAndBurstsEmitOnTimeAndLiveTheirLife) {
    struct Case {
        const char* name;
        ParticleEmitter::Emission emission;
        float interval;
        int count;
        float life;
        float seconds;
        float dt;
        std::size_t expected;
    };
    // Bursts at 0, 0.5 and 1.0 give 3 x 20 = 60 within 1.2 seconds. The last two rows ask for
    // about 5000 and 1000 particles, so it is the limit of 600 that stops them.
    const Case cases[] = {
        // Emissions at 0, 0.1, ... 0.9 (the clock reaches 0.99 in the last of 100 frames).
        {"a stream of ten a second", ParticleEmitter::Emission::Stream, 0.1f, 1, 10.0f, 1.0f, 0.01f,
         10},
        {"the same stream at a third of the frame rate", ParticleEmitter::Emission::Stream, 0.1f, 1,
         10.0f, 1.0f, 0.03f, 10},
        {"a short life keeps only the young", ParticleEmitter::Emission::Stream, 0.1f, 1, 0.25f,
         2.0f, 0.01f, 3},
        {"bursts of twenty every half second", ParticleEmitter::Emission::Burst, 0.5f, 20, 10.0f,
         1.2f, 0.01f, 60},
        {"an emitter never holds more than its limit", ParticleEmitter::Emission::Burst, 0.1f, 500,
         10.0f, 1.0f, 0.01f, 600},
        {"a stream stops at its limit", ParticleEmitter::Emission::Stream, 0.001f, 1, 10.0f, 1.0f,
         0.01f, 600},
    };
    for (const Case& c : cases) {
        EmitterRun run;
        ParticleEmitter& e = run.effect->emitter;
        e.emission = c.emission;
        e.interval = c.interval;
        e.count = c.count;
        e.life = {c.life, 0.0f};
        run.play(c.seconds, c.dt);
        const std::size_t n = run.effects.particleCount();
        // An emission or a death due right at a frame's edge may fall on either side of it by
        // rounding, hence the tolerance of one.
        EXPECT_NEAR(static_cast<double>(n), static_cast<double>(c.expected), 1.0) << c.name;
        EXPECT_EQ(particleCentres(run.effects).size(), n) << c.name;
    }
}

TEST(Effects, ShapesPlaceParticlesAboutTheEmitterAndSwirlDrawsThemIn) {
    EmitterRun run;
    run.obj->transform().setPosition(Vec3(5.0f, 1.0f, 2.0f));
    ParticleEmitter& e = run.effect->emitter;
    e.interval = 0.01f;
    e.life = {10.0f, 0.0f};
    e.shape = ParticleEmitter::Shape::Box;
    e.box = Vec3(2.0f, 1.0f, 4.0f);
    e.boxPivot = Vec3(0.5f, 0.0f, 0.5f);
    e.size = 0.5f;
    run.play(0.5f);
    std::vector<Vec3> box = particleCentres(run.effects);
    ASSERT_GT(box.size(), 40u);
    // The size of 0.5 scales the 2 x 1 x 4 box to 1 x 0.5 x 2. The pivot centres it in x and z and
    // puts its floor at the emitter's height, so x stays within 0.5, y between 0 and 0.5, and z
    // within 1.
    for (Vec3 p : box) {
        const Vec3 local = p - Vec3(5.0f, 1.0f, 2.0f);
        EXPECT_LE(std::fabs(local.x), 0.5f + 1e-4f);
        EXPECT_GE(local.y, -1e-4f);
        EXPECT_LE(local.y, 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(local.z), 1.0f + 1e-4f);
    }

    EmitterRun ring;
    ParticleEmitter& r = ring.effect->emitter;
    r.interval = 10.0f;  // one particle, at once
    r.life = {10.0f, 0.0f};
    r.shape = ParticleEmitter::Shape::Ring;
    r.ringRadius = {2.0f, 0.5f};
    r.ringHeight = {0.3f, 0.0f};
    ring.play(0.01f);
    std::vector<Vec3> start = particleCentres(ring.effects);
    ASSERT_EQ(start.size(), 1u);
    const float r0 = std::hypot(start[0].x, start[0].z);
    EXPECT_GE(r0, 2.0f - 1e-4f);
    EXPECT_LE(r0, 2.5f + 1e-4f);
    EXPECT_NEAR(start[0].y, 0.3f, 1e-4f);

    // Set after the first play, so these act on the particle already alive. Moving inward at 1 for
    // one second shortens its distance by 1, while the turn changes only its angle, which is why
    // the distance is compared and not x or z.
    r.swirlInward = 1.0f;
    r.swirlTurn = 3.0f;
    r.swirlSink = 0.5f;
    ring.play(1.0f);
    std::vector<Vec3> later = particleCentres(ring.effects);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_NEAR(std::hypot(later[0].x, later[0].z), r0 - 1.0f, 0.02f);
    EXPECT_LT(later[0].y, 0.3f);
}

TEST(Effects, AnEmitterNoLongerSeenIsForgotten) {
    EmitterRun run;
    run.effect->emitter.interval = 0.05f;
    run.effect->emitter.life = {10.0f, 0.0f};
    run.play(0.5f);
    EXPECT_GT(run.effects.particleCount(), 0u);
    // With a life of 10 seconds no particle can have died of age, so the drop to zero comes from
    // the single frame in which the emitter was not reported.
    run.obj->setActive(false);
    run.play(0.01f);
    EXPECT_EQ(run.effects.particleCount(), 0u);
}

}  // namespace
