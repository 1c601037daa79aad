// How quickly the hole answers a sideways drag in the real game scene: the finger moves
// one lane across (from the centre line to the side formations) and holds there; the hole
// must cover 90 % of the way within half a second, at any frame time, without swinging
// past the finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/flow/GameManager.h"
#include "game/scene/Tuning.h"
#include "platform/engine/Camera.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

namespace {

struct Response {
    float timeTo90 = -1.0f;  // seconds from the drag, -1 when never reached
    int framesTo90 = -1;
    float overshoot = 0.0f;  // past the finger, as a fraction of the drag
};

// Starts level 1, goes straight for a second, then holds the finger `drag` units to the
// right of the hole for 1.5 s, aiming through the drawn camera at the street a little ahead
// of the hole (as a finger on the road does).
Response dragSideways(float dt, float drag) {
    testing_support::GameHarness h;
    h.frame(dt);  // its start screen
    h.input.tap(pg::Vec2(270.0f, 820.0f));
    for (float t = 0.0f; t < 1.0f; t += dt) h.frame(dt);
    const game::GameManager* gm = activeManager();
    if (!gm || !gm->run().started || !gm->links().holeMask) return {};
    const pg::Transform& hole = gm->links().holeMask->transform();
    const float from = hole.position().x, to = from + drag;
    Response r;
    int frame = 0;
    for (float t = 0.0f; t < 1.5f; t += dt) {
        const pg::Camera* cam = pg::Camera::main();
        const pg::Vec3 s = cam->worldToScreenPoint(pg::Vec3(to, 0.0f, hole.position().z + 3.0f));
        if (h.input.held())
            h.input.moveTo(pg::Vec2(s.x, s.y));
        else
            h.input.press(pg::Vec2(s.x, s.y));
        h.frame(dt);
        ++frame;
        const float covered = (hole.position().x - from) / drag;
        if (r.framesTo90 < 0 && covered >= 0.9f) {
            r.framesTo90 = frame;
            r.timeTo90 = static_cast<float>(frame) * dt;
        }
        r.overshoot = std::max(r.overshoot, covered - 1.0f);
    }
    return r;
}

TEST(SteeringResponse, TheHoleCoversNinetyPercentOfASidewaysDragWithinHalfASecond) {
    struct Case {
        const char* name;
        float dt;
    };
    const Case cases[] = {{"1/30", 1.0f / 30.0f}, {"1/60", 1.0f / 60.0f}, {"1/120", 1.0f / 120.0f}};
    for (const Case& c : cases) {
        const Response r = dragSideways(c.dt, game::tuning::kLeftAndRightMax);
        std::printf("frame time %s s: 90 %% of the drag in %d frames (%.3f s), overshoot %.3f\n",
                    c.name, r.framesTo90, r.timeTo90, r.overshoot);
        EXPECT_GT(r.framesTo90, 0) << c.name << ": never reached 90 %";
        EXPECT_LE(r.timeTo90, 0.5f) << c.name;
        EXPECT_LE(r.overshoot, 0.1f) << c.name << ": the hole swings past the finger";
    }
}

}  // namespace
