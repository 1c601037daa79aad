// The crowd in the game's own scene: what the spawner leaves behind after the first frame.
#include <gtest/gtest.h>

#include <memory>

#include "game/crowd/Components.h"
#include "game/crowd/EntitySpawnerBlob.h"
#include "game/crowd/GameObectManager.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

class CrowdSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pg::PlayerPrefs::openInMemory();
        harness = std::make_unique<testing_support::Harness>();
        harness->frame();
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        harness.reset();
        pg::PlayerPrefs::close();
    }
    pg::ecs::EntityQuery crowdQuery() {
        return em().createQuery<PnjTag, pg::ecs::Translation>();
    }
    pg::ecs::EntityManager& em() {
        return pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
    }

    std::unique_ptr<testing_support::Harness> harness;
    GameManager* gm = nullptr;
};

TEST_F(CrowdSceneTest, OneFigurePerCharacterAndTheTemplateApart) {
    const int n = gm->totalNumberPnj;
    EXPECT_GE(n, 382);
    EXPECT_LE(n, 1096);
    EXPECT_EQ(crowdQuery().calculateEntityCount(), n);
    EXPECT_TRUE(em().hasComponent<pg::ecs::TemplateTag>(EntitySpawnerBlob::convertedEntity));
    ASSERT_EQ(GameObectManager::pnjArray.size(), std::size_t(n));
    EXPECT_EQ(GameObectManager::animators.size(), std::size_t(n) + 10);

    // Level-2 figures stand for the copy made right after each level-2 character.
    std::vector<pg::ecs::Entity> crowd;
    crowdQuery().toEntityArray(crowd);
    int level2 = 0;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        pg::GameObject* f = GameObectManager::pnjArray[i].get();
        ASSERT_NE(f, nullptr);
        const bool isLvl2 = f->name() == "PnjLvl2(Clone)";
        level2 += isLvl2;
        if (i > 0) {
            EXPECT_EQ(isLvl2, em().getComponent<PnjTag>(crowd[i - 1]).type == 2) << i;
        }
        ASSERT_NE(GameObectManager::animators[i].get(), nullptr);
        EXPECT_TRUE(GameObectManager::animators[i]->isPlaying("runningAnimation") ||
                    GameObectManager::animators[i]->isPlaying("victoryAnimation"));
    }
    EXPECT_GE(level2, 5);
    EXPECT_LE(level2, 15);
}

TEST_F(CrowdSceneTest, SameLevelSameCrowdAfterARestart) {
    const int n = gm->totalNumberPnj;
    const auto firstRun = gm->gameObject()->id();
    std::vector<pg::Vec3> cells;
    crowdQuery().forEach<pg::ecs::Translation>(
        [&](pg::ecs::Entity, pg::ecs::Translation& t) { cells.push_back(t.value); });
    GameManager::restart();
    harness->frames(2);
    ASSERT_NE(GameManager::instance->gameObject()->id(), firstRun);
    EXPECT_EQ(GameManager::instance->totalNumberPnj, n);
    std::size_t i = 0;
    crowdQuery().forEach<pg::ecs::Translation>(
        [&](pg::ecs::Entity, pg::ecs::Translation& t) {
            // After the first frames heights and z moved; x is the formation's.
            if (i < cells.size()) {
                EXPECT_NEAR(t.value.x, cells[i].x, 1e-3f);
            }
            ++i;
        });
    EXPECT_EQ(i, cells.size());
}

}  // namespace
}  // namespace game
