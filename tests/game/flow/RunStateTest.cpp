/*
 * Checks what a run looks like right after the scene is built, depending on what the store and the
 * entity world held before. Derived fixtures change that earlier state by overriding the seeding
 * or the whole setup, and the tests then read the run state, the texts, the analytics events and
 * the spawned objects. The seeded values have to be in place before the game manager is created,
 * because it reads the store at its creation.
 */
#include "game/crowd/Components.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/social/SocialSdk.h"
#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using pg::PlayerPrefs;

TEST_F(FlowFixture, EmptyStoreStartsAtLevelOneWithDefaults) {
    EXPECT_EQ(run().level, 1);
    EXPECT_EQ(run().score, 0);
    EXPECT_EQ(run().bestScore, 0);
    EXPECT_EQ(run().bankedDiamonds, 0);
    EXPECT_EQ(run().maxHoleLevel, 10);
    EXPECT_FLOAT_EQ(run().speedLevel, 10.0f);
    EXPECT_FLOAT_EQ(run().speedBase, 1.7f);
    // The base 1.7 plus 0.02 for each of the 10 speed levels.
    EXPECT_FLOAT_EQ(gm->speedValue(), 1.9f);
    EXPECT_EQ(run().bonusCount, 0);
    ASSERT_TRUE(inkOf(gm).has_value());
    EXPECT_EQ(inkOf(gm)->holeLevel, 2);
    EXPECT_FLOAT_EQ(inkOf(gm)->amount, 0.0f);
    EXPECT_EQ(gm->links().bigLevelText->text, "LEVEL 1");
    EXPECT_EQ(gm->links().currentLevelText->text, "1");
    EXPECT_EQ(gm->links().nextLevelText->text, "2");
    EXPECT_EQ(gm->links().scoreText->text, "0");
    EXPECT_EQ(gm->links().bestScoreText->text, "BEST : 0");
    EXPECT_TRUE(pg::SocialSdk::isInitialized());
    EXPECT_EQ(pg::SocialSdk::locale(), "en_US");
    EXPECT_EQ(count("Player(Clone)"), 1);
    EXPECT_FALSE(run().ending || run().gameOver || run().levelComplete);
}

class StoredLevel : public FlowFixture {
  protected:
    int level = 7;
    void seed() override { PlayerPrefs::setInt("CurrentLevelIndex", level); }
};

TEST_F(StoredLevel, LevelSevenShowsAndReportsSeven) {
    EXPECT_EQ(gm->links().bigLevelText->text, "LEVEL 7");
    EXPECT_EQ(gm->links().currentLevelText->text, "7");
    EXPECT_EQ(gm->links().nextLevelText->text, "8");
    auto events = pg::Analytics::recentEvents();
    ASSERT_FALSE(events.empty());
    // The start is the latest event reported, and it carries no score because nothing has been
    // played yet.
    EXPECT_EQ(events.back().status, pg::ProgressionStatus::Start);
    EXPECT_EQ(events.back().progression1, "lvl");
    EXPECT_EQ(events.back().progression2, "7");
    EXPECT_FALSE(events.back().score.has_value());
}

class DamagedLevel : public StoredLevel {
  protected:
    void seed() override {
        // Set before the base call, which stores whatever the member holds at that moment.
        level = -5;
        StoredLevel::seed();
    }
};

TEST_F(DamagedLevel, ALevelBelowOnePlaysAsOne) {
    EXPECT_EQ(run().level, 1);
    EXPECT_EQ(gm->links().bigLevelText->text, "LEVEL 1");
}

class PlayerBodyAlreadyPresent : public FlowFixture {
  protected:
    void seed() override {}
    void SetUp() override {
        // The entity world outlives the scene: a playerBody entity from before stops the spawn.
        pg::PlayerPrefs::openInMemory();
        // Replaces the usual setup, because the entity has to exist before the flow content is
        // built and the first frame runs.
        harness = std::make_unique<testing_support::GameHarness>([this](pg::Scene& s) {
            auto& em = pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager();
            pg::ecs::Entity playerBody = em.createEntity();
            em.addComponent(playerBody, game::PlayerBodyTag{});
            em.addComponent(playerBody, pg::ecs::Translation{});
            game::SceneContext ctx = game::contextForStoredLevel(s);
            game::buildCameraAndLight(ctx);
            game::buildFlowContent(ctx);
            // A usable player template is linked all the same, so a count of zero means the spawn
            // was held back and not that there was nothing to spawn.
            pg::GameObject* player = s.createTemplate("Player");
            player->addComponent<PlayerMarker>();
            ctx.gameManager->links().playerTemplate = player;
        });
        harness->frame();
    }
};

TEST_F(PlayerBodyAlreadyPresent, NothingIsSpawned) {
    EXPECT_EQ(count("Player(Clone)"), 0);
}
