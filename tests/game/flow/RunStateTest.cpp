#include "game/crowd/Components.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/social/SocialSdk.h"
#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using pg::PlayerPrefs;

TEST_F(FlowFixture, EmptyStoreStartsAtLevelOneWithDefaults) {
    EXPECT_EQ(gm->currentLevelIndex, 1);
    EXPECT_EQ(gm->score, 0);
    EXPECT_EQ(gm->bestScore, 0);
    EXPECT_EQ(gm->diamonds, 0);
    EXPECT_EQ(gm->maxHoleLvl, 10);
    EXPECT_FLOAT_EQ(gm->speedLvl, 10.0f);
    EXPECT_FLOAT_EQ(gm->speedBase, 1.7f);
    EXPECT_FLOAT_EQ(gm->speedValue(), 1.9f);
    EXPECT_EQ(gm->nbEntityEat, 0);
    ASSERT_TRUE(gm->ink.has_value());
    EXPECT_EQ(gm->ink->holeLevel, 2);
    EXPECT_FLOAT_EQ(gm->ink->amount, 0.0f);
    EXPECT_EQ(gm->bigleveltext->text, "LEVEL 1");
    EXPECT_EQ(gm->currentLevelText->text, "1");
    EXPECT_EQ(gm->nextLevelText->text, "2");
    EXPECT_EQ(gm->scoreText->text, "0");
    EXPECT_EQ(gm->bestScoreText->text, "BEST : 0");
    EXPECT_TRUE(pg::SocialSdk::isInitialized());
    EXPECT_EQ(pg::SocialSdk::locale(), "en_US");
    EXPECT_EQ(count("Player(Clone)"), 1);
    EXPECT_FALSE(GameManager::isGameEnd || GameManager::gameOver || GameManager::levelCompleted);
}

class StoredLevel : public FlowFixture {
protected:
    int level = 7;
    void seed() override { PlayerPrefs::setInt("CurrentLevelIndex", level); }
};

TEST_F(StoredLevel, LevelSevenShowsAndReportsSeven) {
    EXPECT_EQ(gm->bigleveltext->text, "LEVEL 7");
    EXPECT_EQ(gm->currentLevelText->text, "7");
    EXPECT_EQ(gm->nextLevelText->text, "8");
    auto events = pg::Analytics::recentEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().status, pg::ProgressionStatus::Start);
    EXPECT_EQ(events.back().progression1, "lvl");
    EXPECT_EQ(events.back().progression2, "7");
    EXPECT_FALSE(events.back().score.has_value());
}

class DamagedLevel : public StoredLevel {
protected:
    void seed() override {
        level = -5;
        StoredLevel::seed();
    }
};

TEST_F(DamagedLevel, ALevelBelowOnePlaysAsOne) {
    EXPECT_EQ(gm->currentLevelIndex, 1);
    EXPECT_EQ(gm->bigleveltext->text, "LEVEL 1");
}

class PlayerBodyAlreadyPresent : public FlowFixture {
protected:
    void seed() override {}
    void SetUp() override {
        // The entity world outlives the scene: a playerBody entity from before stops the spawn.
        pg::PlayerPrefs::openInMemory();
        harness = std::make_unique<testing_support::Harness>([this](pg::Scene& s) {
            auto& em = pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
            pg::ecs::Entity playerBody = em.createEntity();
            em.addComponent(playerBody, game::PlayerBodyTag{});
            em.addComponent(playerBody, pg::ecs::Translation{});
            game::SceneContext ctx = game::contextForStoredLevel(s);
            game::buildCameraAndLight(ctx);
            game::buildFlowContent(ctx);
            pg::GameObject* player = s.createTemplate("Player");
            player->addComponent<PlayerMarker>();
            ctx.gameManager->Player = player;
        });
        harness->frame();
    }
};

TEST_F(PlayerBodyAlreadyPresent, NothingIsSpawned) { EXPECT_EQ(count("Player(Clone)"), 0); }
