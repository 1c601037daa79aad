#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Entity;
using pg::ecs::Translation;

constexpr float kL = 1.3f;
constexpr float kCentre = 19.12f;
const Vec3 kSpawnerAt(19.12f, 0.0f, 5.0f);

class CrowdSpawnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pg::GameObject* figure = w.scene.createTemplate("PnjEntity");
        figure->addComponent<CharacterTagAuthoring>()->type = 7;  // overwritten by the spawner
        pg::GameObject* obj = w.scene.createObject("Spawner");
        obj->transform().setPosition(kSpawnerAt);
        spawner = obj->addComponent<CrowdSpawner>();
        spawner->templateFigure = figure;
        spawner->leftandrightmax = kL;
        spawner->makeCrowdTemplate();
    }

    // Crowd entities in creation order (the template is never among them).
    std::vector<Entity> crowd() {
        std::vector<Entity> out;
        w.em().createQuery<Translation, CharacterTag>().toEntityArray(out);
        return out;
    }
    Vec3 at(Entity e) { return w.em().getComponent<Translation>(e).value; }
    Vec3 templateAt() { return at(CrowdSpawner::convertedEntity); }

    test::CrowdWorld w;
    CrowdSpawner* spawner = nullptr;
};

TEST_F(CrowdSpawnerTest, TemplateCarriesTheCrowdComponents) {
    auto& em = w.em();
    Entity t = CrowdSpawner::convertedEntity;
    EXPECT_TRUE(em.hasComponent<pg::ecs::TemplateTag>(t));
    EXPECT_EQ(templateAt(), kSpawnerAt);
    const CharacterTag tag = em.getComponent<CharacterTag>(t);
    EXPECT_EQ(tag.type, 1);
    EXPECT_FALSE(tag.isOk);
    const auto& move = em.getComponent<EntityMovementData>(t);
    EXPECT_EQ(move.moveSpeed, 320.0f);
    EXPECT_EQ(move.destinationMoveSpeed, 80.0f);
    EXPECT_EQ(em.getComponent<pg::physics::PhysicsGravityFactor>(t).value, 1.0f);
    const auto& c = em.getComponent<pg::physics::PhysicsCollider>(t);
    EXPECT_EQ(c.type, pg::physics::ShapeType::Box);
    EXPECT_EQ(c.box.size, Vec3(0.1f, 0.25f, 0.25f));
    EXPECT_EQ(c.box.bevelRadius, 0.0f);
    EXPECT_EQ(c.filter.belongsTo, 0x50u);
    EXPECT_EQ(c.filter.collidesWith, 0x10u);
    EXPECT_EQ(c.material.friction, 0.0f);
    EXPECT_EQ(c.material.response, pg::physics::CollisionResponse::Collide);
    EXPECT_TRUE(crowd().empty());
}

TEST_F(CrowdSpawnerTest, BlockCellsAreCentredAndSpaced) {
    EXPECT_EQ(spawner->generateGroupArmy(4, 4, Vec3(kCentre, 5.0f, 20.0f),
                                         CrowdSpawner::convertedEntity, 1),
              16);
    // Copy k stands on cell k - 1: cells 0..14 are on copies 1..15, cell 15 on the template.
    std::vector<Vec3> cells;
    for (Entity e : crowd()) cells.push_back(at(e));
    cells.erase(cells.begin());
    cells.push_back(templateAt());
    const float xs[] = {-0.45f, -0.15f, 0.15f, 0.45f};
    const float zs[] = {-0.45f, -0.15f, 0.15f, 0.45f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "cell " << i << "," << j);
            const Vec3 c = cells[static_cast<std::size_t>(i * 4 + j)];  // outer loop along x
            EXPECT_NEAR(c.x, kCentre + xs[i], 1e-4f);
            EXPECT_EQ(c.y, -7.0f);
            EXPECT_NEAR(c.z, 20.0f + zs[j], 1e-4f);
        }
    }
}

TEST_F(CrowdSpawnerTest, ZeroSizeBlocksMakeNothing) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 3}, {0, 0}};
    for (auto s : sizes) {
        EXPECT_EQ(
            spawner->generateGroupArmy(s[0], s[1], Vec3(0), CrowdSpawner::convertedEntity, 1),
            0);
    }
    EXPECT_TRUE(crowd().empty());
    EXPECT_EQ(templateAt(), kSpawnerAt);
}

TEST_F(CrowdSpawnerTest, RowKindSixMakesThreeBlocksRightFirst) {
    EXPECT_EQ(spawner->generateRandomArmyFull(6, 7.0f), 48);
    std::vector<Entity> all = crowd();
    ASSERT_EQ(all.size(), 48u);
    // The first block's cells are carried by copies 1..16 (the last on copy 16).
    float sumX = 0.0f;
    for (std::size_t k = 1; k <= 16; ++k) sumX += at(all[k]).x;
    EXPECT_NEAR(sumX / 16.0f, kCentre + kL, 1e-3f);
    EXPECT_NEAR(at(all[17]).x, kCentre - kL - 0.45f, 1e-4f);  // second block's first cell
    EXPECT_NEAR(templateAt().x, kCentre + 0.45f, 1e-4f);      // third block's last cell
    EXPECT_NEAR(templateAt().z, 7.45f, 1e-4f);
    const int expected[] = {16, 16, 16, 32, 32, 32, 48, 18, 18, 18, 20, 0, 0};
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(spawner->generateRandomArmyFull(kinds[i], 10.0f), expected[i]) << kinds[i];
}

TEST_F(CrowdSpawnerTest, TheChainStartsOnTheSpawnerAndEndsOnTheTemplate) {
    const int count = spawner->spawnLevel();
    std::vector<Entity> all = crowd();
    ASSERT_EQ(static_cast<int>(all.size()), count);
    EXPECT_EQ(at(all.front()), kSpawnerAt);
    // The final block is centred on (0, 0); its last cell holds the template only.
    EXPECT_NEAR(templateAt().x, 0.6f, 1e-4f);
    EXPECT_NEAR(templateAt().z, 0.6f, 1e-4f);
    EXPECT_EQ(templateAt().y, -7.0f);
    for (Entity e : all) EXPECT_NE(at(e), templateAt());
    EXPECT_EQ(w.gm.run().totalCharacters, count);
}

TEST_F(CrowdSpawnerTest, SoloFormationsListTheCopyAfterEachLevel2Copy) {
    std::vector<int> list;
    EXPECT_EQ(spawner->addSoloFormation(2, 9.0f, 0, 500, list), 3);
    EXPECT_EQ(list, (std::vector<int>{501, 502, 503}));

    std::vector<Entity> all = crowd();
    ASSERT_EQ(all.size(), 3u);
    for (Entity e : all) EXPECT_EQ(w.em().getComponent<CharacterTag>(e).type, 2);
    // Cells (centre, left, right) are carried by the copy after each one.
    EXPECT_NEAR(at(all[1]).x, kCentre, 1e-4f);
    EXPECT_NEAR(at(all[2]).x, kCentre - kL, 1e-4f);
    EXPECT_NEAR(templateAt().x, kCentre + kL, 1e-4f);

    const int made[] = {1, 2, 3, 3, 1, 1, 1};
    for (int kind = 0; kind < 7; ++kind) {
        auto [ordinals, n] = spawner->generateRandomArmySolo(kind, 21.0f, 1);
        EXPECT_EQ(n, made[kind]);
        std::vector<int> expected(static_cast<std::size_t>(n));
        for (int e = 0; e < n; ++e) expected[static_cast<std::size_t>(e)] = e + 1;
        EXPECT_EQ(ordinals, expected);
    }
}

TEST_F(CrowdSpawnerTest, SoloRandomOffsetStaysBesideTheCentreLine) {
    for (int level = 1; level <= 30; ++level) {
        GameManager::currentLevelIndex = level;
        for (int index = 0; index < 5; ++index) {
            spawner->generateRandomArmySolo(4, 30.0f, index);
            const float s = templateAt().x - kCentre;
            EXPECT_GE(std::fabs(s), 1.0f - 1e-4f);
            EXPECT_LE(std::fabs(s), 1.7f + 1e-4f);
        }
    }
}

TEST(EntitySpawnerBlobLevels, CountsAreInRangeAndRepeatable) {
    auto spawn = [](int level) {
        test::CrowdWorld w;
        GameManager::currentLevelIndex = level;
        pg::GameObject* figure = w.scene.createTemplate("PnjEntity");
        figure->addComponent<CharacterTagAuthoring>();
        auto* s = w.scene.createObject("Spawner")->addComponent<CrowdSpawner>();
        s->templateFigure = figure;
        s->makeCrowdTemplate();
        const int count = s->spawnLevel();
        EXPECT_EQ(w.em().createQuery<CharacterTag>().calculateEntityCount(), count);
        return count;
    };
    int lowest = 1 << 30, highest = 0;
    for (int level = 1; level <= 100; ++level) {
        const int n = spawn(level);
        EXPECT_GE(n, 382) << "level " << level;
        EXPECT_LE(n, 1096) << "level " << level;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        EXPECT_EQ(spawn(level), n) << "level " << level;
    }
    EXPECT_LT(lowest, highest);  // levels differ
    RecordProperty("lowest", lowest);
    RecordProperty("highest", highest);
}

}  // namespace
}  // namespace game
