#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/level/PathGenerator.h"
#include "game/level/SeededRandom.h"
#include "platform/engine/Scene.h"

namespace game {
namespace {

struct Piece {
    std::string name;
    pg::Vec3 position;
};

// A path root with twelve blocks and five turns, every template at (0, 0, 0) unless
// `blockPosition` says otherwise; the generator runs when the build ends.
class PathScene {
  public:
    explicit PathScene(std::int32_t level, float beginLen = 10.0f, float blockLen = 20.0f,
                       float blockX = 0.0f, float turnLen = 8.0f, float turnX = 3.0f,
                       pg::Vec3 blockPosition = pg::Vec3(0.0f), std::size_t blocks = 12,
                       std::size_t turns = 5)
        : scene_("path") {
        GameManager::currentLevelIndex = level;
        scene_.beginBuild();
        root_ = scene_.createObject("Path");
        auto* gen = root_->addComponent<PathGenerator>();
        gen->begin = {scene_.createTemplate("begin"), 0.0f, beginLen, PathPieceType::Start};
        gen->end = {scene_.createTemplate("end"), 0.0f, 30.0f, PathPieceType::End};
        for (std::size_t i = 0; i < blocks; ++i) {
            auto* t = scene_.createTemplate("block" + std::to_string(i));
            t->transform().setLocalPosition(blockPosition);
            gen->straightPieces.push_back({t, blockX, blockLen, PathPieceType::Straight});
        }
        for (std::size_t i = 0; i < turns; ++i)
            gen->elementTurn.push_back({scene_.createTemplate("turn" + std::to_string(i)), turnX,
                                        turnLen, PathPieceType::TurnRight});
        scene_.endBuild();
    }

    std::vector<Piece> pieces() const {
        std::vector<Piece> out;
        for (pg::Transform* c : root_->transform().children())
            out.push_back({c->gameObject()->name(), c->localPosition()});
        return out;
    }

  private:
    pg::Scene scene_;
    pg::GameObject* root_;
};

TEST(PathGenerator, PlacesTheFivePiecesByTheLengthAndShiftRules) {
    PathScene s(4);
    auto p = s.pieces();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].name, "begin(Clone)");
    EXPECT_EQ(p[0].position, pg::Vec3(0.0f));
    EXPECT_EQ(p[1].position, pg::Vec3(0.0f, 0.0f, 9.75f));
    EXPECT_EQ(p[2].position, pg::Vec3(0.0f, 0.0f, 29.5f));
    EXPECT_EQ(p[3].position, pg::Vec3(3.0f, 0.0f, 37.25f));
    EXPECT_EQ(p[4].name, "end(Clone)");
    EXPECT_EQ(p[4].position, pg::Vec3(3.0f, 0.0f, 62.5f));
}

TEST(PathGenerator, FirstBlockKeepsItsOwnXAndYLaterPiecesFollow) {
    // The first block keeps its template's x and y; every later piece takes the y of the
    // piece before it and adds the previous record's x.
    PathScene s(9, 10.0f, 20.0f, 0.5f, 8.0f, -1.0f, pg::Vec3(2.0f, 0.3f, 1.0f));
    auto p = s.pieces();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[1].position, pg::Vec3(2.0f, 0.3f, 10.75f));
    EXPECT_EQ(p[2].position, pg::Vec3(2.5f, 0.3f, 30.5f));
    EXPECT_EQ(p[3].position, pg::Vec3(1.5f, 0.3f, 38.25f));
    EXPECT_EQ(p[4].position, pg::Vec3(2.0f, 0.3f, 63.5f));
}

TEST(PathGenerator, TemplatesComeFromTheLevelSeeds) {
    for (std::int32_t level : {1, 2, 6, 13, 50, 999}) {
        PathScene s(level);
        auto p = s.pieces();
        ASSERT_EQ(p.size(), 5u);
        SharedRandom::reseed(level);
        std::int32_t b1 = SharedRandom::range(0, 12);
        SharedRandom::reseed(level);
        std::int32_t t = SharedRandom::range(0, 5);
        SharedRandom::reseed(level + 50);
        std::int32_t b2 = SharedRandom::range(0, 12);
        EXPECT_EQ(p[1].name, "block" + std::to_string(b1) + "(Clone)") << level;
        EXPECT_EQ(p[2].name, "turn" + std::to_string(t) + "(Clone)") << level;
        EXPECT_EQ(p[3].name, "block" + std::to_string(b2) + "(Clone)") << level;
    }
}

TEST(PathGenerator, SecondBlockIsTheFirstBlockOfLevelPlusFifty) {
    for (std::int32_t level = 1; level <= 40; ++level) {
        PathScene a(level), b(level + 50);
        EXPECT_EQ(a.pieces()[3].name, b.pieces()[1].name) << level;
    }
}

TEST(PathGenerator, SameLevelBuildsTheSamePath) {
    PathScene a(17);
    std::vector<Piece> first = a.pieces();
    SharedRandom::reseed(12345);  // whatever ran in between
    PathScene b(17);
    std::vector<Piece> second = b.pieces();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].position, second[i].position);
    }
}

TEST(PathGenerator, MinimalListsBuildTheFullChainOnEveryLevel) {
    for (std::int32_t level = 1; level <= 100; ++level) {
        PathScene s(level);
        EXPECT_EQ(s.pieces().size(), 5u) << level;
    }
}

}  // namespace
}  // namespace game
