// The crowd in the game's own scene: what the spawner leaves behind after the first frame.
#include <gtest/gtest.h>

#include <memory>

#include "game/crowd/Components.h"
#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

namespace game {
namespace {

class CrowdSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pg::PlayerPrefs::openInMemory();
        harness = std::make_unique<testing_support::GameHarness>();
        harness->frame();
        gm = activeManager();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        harness.reset();
        pg::PlayerPrefs::close();
    }
    pg::ecs::EntityQuery crowdQuery() {
        return em().createQuery<CharacterTag, pg::ecs::Translation>();
    }
    pg::ecs::EntityManager& em() {
        return pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
    }

    std::unique_ptr<testing_support::GameHarness> harness;
    GameManager* gm = nullptr;
};

TEST_F(CrowdSceneTest, OneFigurePerCharacterAndTheTemplateApart) {
    const int n = runOf(gm).totalCharacters;
    EXPECT_GE(n, 382);
    EXPECT_LE(n, 1096);
    EXPECT_EQ(crowdQuery().calculateEntityCount(), n);
    EXPECT_TRUE(em().hasComponent<pg::ecs::TemplateTag>(CrowdSpawner::convertedEntity));
    ASSERT_EQ(FigureManager::figures.size(), std::size_t(n));
    EXPECT_EQ(FigureManager::animators.size(), std::size_t(n) + 10);

    // Level-2 figures stand for the copy made right after each level-2 character.
    std::vector<pg::ecs::Entity> crowd;
    crowdQuery().toEntityArray(crowd);
    int level2 = 0;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        pg::GameObject* f = FigureManager::figures[i].get();
        ASSERT_NE(f, nullptr);
        const bool isLvl2 = f->name() == "PnjLvl2(Clone)";
        level2 += isLvl2;
        if (i > 0) {
            EXPECT_EQ(isLvl2, em().getComponent<CharacterTag>(crowd[i - 1]).type == 2) << i;
        }
        ASSERT_NE(FigureManager::animators[i].get(), nullptr);
        EXPECT_TRUE(FigureManager::animators[i]->isPlaying("runningAnimation") ||
                    FigureManager::animators[i]->isPlaying("victoryAnimation"));
    }
    EXPECT_GE(level2, 5);
    EXPECT_LE(level2, 15);
}

TEST_F(CrowdSceneTest, SameLevelSameCrowdAfterARestart) {
    const int n = runOf(gm).totalCharacters;
    const auto firstRun = gm->gameObject()->id();
    std::vector<pg::Vec3> cells;
    crowdQuery().forEach<pg::ecs::Translation>(
        [&](pg::ecs::Entity, pg::ecs::Translation& t) { cells.push_back(t.value); });
    GameManager::restart();
    harness->frames(2);
    ASSERT_NE(activeManager()->gameObject()->id(), firstRun);
    EXPECT_EQ(runOf(activeManager()).totalCharacters, n);
    std::size_t i = 0;
    crowdQuery().forEach<pg::ecs::Translation>([&](pg::ecs::Entity, pg::ecs::Translation& t) {
        // After the first frames heights and z moved; x is the formation's.
        if (i < cells.size()) {
            EXPECT_NEAR(t.value.x, cells[i].x, 1e-3f);
        }
        ++i;
    });
    EXPECT_EQ(i, cells.size());
}

// Level 1 with nobody steering (one tap starts the run, as the headless runner does): the
// ball goes straight along the centre line and the hole eats what walks into it.
TEST_F(CrowdSceneTest, StraightRunSwallowsScoresAndGrows) {
    auto countCubes = [&] {
        int n = 0;
        harness->scene().forEachObject(
            [&](pg::GameObject& o) { n += o.name() == "PnjCube(Clone)"; });
        return n;
    };
    // A prop cube of the scene's own template right in the ball's path.
    pg::GameObject* cubeTemplate = nullptr;
    harness->scene().forEachObject([&](pg::GameObject& o) {
        if (auto* spawner = o.getComponent<CrowdSpawner>()) cubeTemplate = spawner->propCube;
    });
    ASSERT_NE(cubeTemplate, nullptr);
    harness->scene().instantiate(*cubeTemplate, pg::Vec3(19.12f, 0.17f, 1.0f), pg::identityQuat());
    const int cubes = countCubes();
    const std::size_t n = FigureManager::figures.size();
    std::vector<bool> isLvl2(n);
    for (std::size_t i = 0; i < n; ++i)
        isLvl2[i] = FigureManager::figures[i]->name() == "PnjLvl2(Clone)";

    harness->input.tap({270.0f, 820.0f});
    int grewFrames = 0;
    float lastSize = runOf(gm).holeSize;
    for (int f = 0; f < 480 && !runOf(gm).gameOver; ++f) {
        harness->frame();
        if (runOf(gm).holeSize > lastSize) ++grewFrames;
        lastSize = runOf(gm).holeSize;
    }
    ASSERT_FALSE(runOf(gm).gameOver);

    int ordinary = 0, level2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (FigureManager::figures[i].alive()) continue;
        (isLvl2[i] ? level2 : ordinary) += 1;
    }
    EXPECT_GT(runOf(gm).swallowed, 10);
    EXPECT_EQ(runOf(gm).swallowed, ordinary + level2);
    const int level = runOf(gm).level;
    const int cubesEaten = cubes - countCubes();
    EXPECT_GE(cubesEaten, 1);
    EXPECT_EQ(runOf(gm).score,
              ordinary * (level + 1) + level2 * (level + 11) + cubesEaten * (level + 16));
    EXPECT_GT(grewFrames, 0);  // only eating makes the hole grow
    // Every removed character had been caught by the hole.
    int caught = 0;
    crowdQuery().forEach<CharacterTag>([&](pg::ecs::Entity, CharacterTag& t) { caught += t.isOk; });
    EXPECT_GE(caught, runOf(gm).swallowed);
}

}  // namespace
}  // namespace game
