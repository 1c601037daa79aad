// The camera frames the hole over a whole level: the autoplay plays level 1 through the
// bonus zone, and every frame the hole's opening, projected by the main camera, covers at
// most the framing's share of the screen width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Autoplay.h"
#include "game/flow/GameManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Screen.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

namespace {

// Fraction of the screen width the hole's rim spans, as the main camera shows it.
float holeScreenWidth(const game::GameManager& gm) {
    const pg::Camera* cam = pg::Camera::main();
    const pg::GameObject* mask = gm.links().holeMask;
    if (!cam || !mask) return 0.0f;
    const pg::Vec3 c = mask->transform().position();
    const float r = 0.5f * gm.run().holeSize;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 64.0f;
        const pg::Vec3 p =
            cam->worldToScreenPoint(c + pg::Vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
        if (p.z <= 0.0f) return 1.0f;
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return (hi - lo) / static_cast<float>(pg::Screen::width());
}

struct Measured {
    float maxWidth = 0.0f, maxWidthInBonus = 0.0f, maxSize = 0.0f, maxPullBack = 1.0f;
    bool reachedBonus = false, ended = false;
};

Measured playLevelOne(float dt) {
    testing_support::GameHarness h;
    h.frame(dt);  // loads the scene: its start screen
    h.input.tap(pg::Vec2(270.0f, 820.0f));
    app::Autoplay autoplay;
    Measured m;
    for (float t = 0.0f; t < 60.0f; t += dt) {
        autoplay.drive(h.input);
        h.frame(dt);
        const game::GameManager* gm = activeManager();
        if (!gm) break;
        const game::RunState& run = gm->run();
        const float w = holeScreenWidth(*gm);
        m.maxWidth = std::max(m.maxWidth, w);
        if (run.inBonusZone) m.maxWidthInBonus = std::max(m.maxWidthInBonus, w);
        m.reachedBonus = m.reachedBonus || run.inBonusZone;
        m.maxSize = std::max(m.maxSize, run.holeSize);
        m.maxPullBack = std::max(m.maxPullBack, gm->framingState().pullBack);
        if (run.levelComplete || run.gameOver) {
            m.ended = true;
            break;
        }
    }
    return m;
}

TEST(CameraFraming, TheHoleStaysWithinSixtyPercentOfTheWidthThroughTheBonusZone) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        const Measured m = playLevelOne(dt);
        std::printf(
            "frame time %.4f s: hole width at most %.3f of the screen (%.3f in the bonus "
            "zone), size at most %.2f, pull-back at most %.2f\n",
            dt, m.maxWidth, m.maxWidthInBonus, m.maxSize, m.maxPullBack);
        EXPECT_TRUE(m.ended && m.reachedBonus) << "frame time " << dt;
        EXPECT_GT(m.maxPullBack, 2.0f) << "the bonus zone's hole pulls the camera back";
        EXPECT_LE(m.maxWidth, 0.6f) << "frame time " << dt;
    }
}

}  // namespace
