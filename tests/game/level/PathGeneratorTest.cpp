// The path generator copies the plan's pieces from the templates its indices name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/level/PathGenerator.h"
#include "platform/engine/Scene.h"

namespace game {
namespace {

// Checks that the path generator turns a plan into scene objects. A test writes a plan by hand
// with fivePieces, and build sets up a small scene with named templates, lets the generator run,
// and returns the name and local position of each child under the root. The names show which
// template was copied, and the order of the children shows the order of the plan.
struct Piece {
    std::string name;
    pg::Vec3 position;
};

// A path root with three blocks and two turns; the generator runs when the build ends.
std::vector<Piece> build(const LevelPlan& plan, pg::Vec3 blockTemplateAt = pg::Vec3(0.0f)) {
    // The scene lives only inside this function, so names and positions are copied out before it
    // goes.
    pg::Scene scene("path");
    scene.beginBuild();
    pg::GameObject* root = scene.createObject("Path");
    // The root is off the origin on purpose: a piece placed in world space would show a local
    // position different from the plan's.
    root->transform().setPosition(pg::Vec3(19.12f, 0.0f, -8.0f));
    auto* gen = root->addComponent<PathGenerator>();
    // Plan and templates must all be set before endBuild, which is when the generator reads them.
    gen->plan = std::make_shared<const LevelPlan>(plan);
    gen->begin = scene.createTemplate("begin");
    gen->end = scene.createTemplate("end");
    for (int i = 0; i < 3; ++i) {
        gen->blocks.push_back(scene.createTemplate("block" + std::to_string(i)));
        gen->blocks.back()->transform().setLocalPosition(blockTemplateAt);
    }
    for (int i = 0; i < 2; ++i)
        gen->turns.push_back(scene.createTemplate("turn" + std::to_string(i)));
    scene.endBuild();
    std::vector<Piece> out;
    for (pg::Transform* c : root->transform().children())
        out.push_back({c->gameObject()->name(), c->localPosition()});
    return out;
}

// The indices go into the plan unchecked, so a test can ask for templates that are not there. The
// positions are those of the first case in the level plan's path test.
LevelPlan fivePieces(int block1, int turn, int block2) {
    LevelPlan plan;
    plan.path = {{PathSlot::Begin, 0, pg::Vec3(0.0f)},
                 {PathSlot::Block, block1, pg::Vec3(0.0f, 0.0f, 9.75f)},
                 {PathSlot::Turn, turn, pg::Vec3(0.0f, 0.0f, 29.5f)},
                 {PathSlot::Block, block2, pg::Vec3(3.0f, 0.0f, 37.25f)},
                 {PathSlot::End, 0, pg::Vec3(3.0f, 0.0f, 62.5f)}};
    return plan;
}

TEST(PathGenerator, CopiesThePlannedPiecesInOrderWhereThePlanSays) {
    const LevelPlan plan = fivePieces(2, 1, 0);
    // A template's own local position gives way to the plan's.
    const std::vector<Piece> p = build(plan, pg::Vec3(2.0f, 0.3f, 1.0f));
    ASSERT_EQ(p.size(), 5u);
    const char* names[5] = {"begin(Clone)", "block2(Clone)", "turn1(Clone)", "block0(Clone)",
                            "end(Clone)"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p[i].name, names[i]);
        EXPECT_EQ(p[i].position, plan.path[i].position);
    }
}

TEST(PathGenerator, PiecesWithoutATemplateAreLeftOut) {
    // There are three blocks and two turns, so 7 is past the end and -1 is below the start. Only
    // the piece concerned is dropped; the other four are still placed.
    EXPECT_EQ(build(fivePieces(7, 1, 0)).size(), 4u);   // no block 7
    EXPECT_EQ(build(fivePieces(0, -1, 0)).size(), 4u);  // no turn -1
    EXPECT_TRUE(build(LevelPlan{}).empty());
}

}  // namespace
}  // namespace game
