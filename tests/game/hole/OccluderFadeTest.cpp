// What stands in the way of the hole: the sight-line test, and the fade over time on a
// small scene with a camera, a hole and a row of trees.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/hole/OccluderFade.h"
#include "platform/engine/Camera.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using game::OccluderFade;
using pg::Vec3;

TEST(OccluderFade, BlocksWhatStandsOnTheSightLine) {
    const Vec3 eye(0.0f, 6.2f, -5.5f), hole(0.0f);
    struct Case {
        Vec3 centre;
        float radius;
        bool blocks;
        const char* what;
    };
    const Case cases[] = {
        {Vec3(0.0f, 3.0f, -2.7f), 0.5f, true, "half way up the line"},
        {Vec3(0.8f, 3.0f, -2.7f), 0.5f, true, "beside it, within the hole's radius"},
        {Vec3(3.0f, 3.0f, -2.7f), 0.5f, false, "well beside it"},
        {Vec3(0.0f, 1.0f, 3.0f), 0.5f, false, "behind the hole"},
        {Vec3(0.0f, 8.0f, -8.0f), 0.5f, false, "behind the camera"},
        {Vec3(0.0f, 0.0f, 0.3f), 0.2f, false, "in the opening itself: seen, not in the way"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OccluderFade::blocks(eye, hole, 0.5f, c.centre, c.radius), c.blocks) << c.what;
}

class OccluderFadeScene : public FlowFixture {};

TEST_F(OccluderFadeScene, FadesTheTreeInFrontOfTheHoleAndBringsItBackOnTime) {
    pg::Scene& s = harness->scene();
    pg::GameObject* camera = pg::Camera::main()->gameObject();
    auto* fade = camera->addComponent<OccluderFade>();
    pg::GameObject* level = s.createObject("Level");
    fade->roots.push_back(&level->transform());
    auto tree = [&](Vec3 at) {
        pg::GameObject* t = s.createObject("Tree", &level->transform());
        t->transform().setPosition(at);
        auto* r = t->addComponent<pg::MeshRenderer>();
        auto mesh = std::make_shared<pg::Mesh>();
        mesh->boundsMin = Vec3(-0.4f, 0.0f, -0.4f);
        mesh->boundsMax = Vec3(0.4f, 3.0f, 0.4f);
        r->mesh = mesh;
        return r;
    };
    holdSize(1.0f);
    moveHoleTo(10.0f);
    frames(1);
    const Vec3 hole = links().holeMask->transform().position();
    pg::MeshRenderer* inFront = tree(hole + Vec3(0.0f, 0.0f, -2.5f));
    pg::MeshRenderer* aside = tree(hole + Vec3(4.0f, 0.0f, -2.5f));

    // Eased on time: a fifth of a second at 30 frames a second fades as far as the closed
    // form says (and so as far as at any other frame time).
    frames(6, 1.0f / 30.0f);
    const float left = std::exp(-0.2f / fade->fadeTime);
    EXPECT_NEAR(inFront->alpha, fade->fadedAlpha + (1.0f - fade->fadedAlpha) * left, 1e-3f);
    EXPECT_EQ(aside->alpha, 1.0f);
    // Once the hole has moved on past it, the tree comes back, here at 144 frames a second.
    moveHoleTo(40.0f);
    frames(144, 1.0f / 144.0f);
    EXPECT_EQ(inFront->alpha, 1.0f);
}

}  // namespace
