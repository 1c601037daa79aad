/*
 * Converts a template figure into a template entity, then hands the spawner crowd plans and
 * compares the entities, cubes and figures it leaves behind with those plans. The conversion runs
 * in the setup because each placed character is a copy of that entity. The template is reached
 * through a static of the spawner, the crowd through a query in creation order, so entry i of the
 * query is matched with entry i of the plan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/scene/LevelCatalogue.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Entity;
using pg::ecs::Translation;

const Vec3 kSpawnerAt(19.12f, 0.0f, 5.0f);

class CrowdSpawnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pg::GameObject* figure = w.scene.createTemplate("PnjEntity");
        figure->addComponent<CharacterTagAuthoring>()->type = 7;  // overwritten by the spawner
        pg::GameObject* obj = w.scene.createObject("Spawner");
        // The position has to be set before makeCrowdTemplate, which gives the template entity the
        // spawner's place.
        obj->transform().setPosition(kSpawnerAt);
        spawner = obj->addComponent<CrowdSpawner>();
        spawner->templateFigure = figure;
        spawner->makeCrowdTemplate();
    }

    // Crowd entities in creation order (the template is never among them).
    std::vector<Entity> crowd() {
        std::vector<Entity> out;
        // The template has both of these components too; it stays out because it also carries
        // TemplateTag.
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
    // The figure was authored with type 7, so a 1 here shows that the conversion sets its own
    // starting type.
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
    // The masks share bit 0x10 (0x50 & 0x10 = 0x10), so two characters each belong to a group the
    // other collides with.
    EXPECT_EQ(c.filter.belongsTo, 0x50u);
    EXPECT_EQ(c.filter.collidesWith, 0x10u);
    EXPECT_EQ(c.material.friction, 0.0f);
    EXPECT_EQ(c.material.response, pg::physics::CollisionResponse::Collide);
    EXPECT_TRUE(crowd().empty());
}

TEST_F(CrowdSpawnerTest, PlacesThePlannedCharactersCubesAndFigures) {
    pg::GameObject* cube = w.scene.createTemplate("PnjCube");
    spawner->propCube = cube;
    // The manager and both its templates must be in place before placeCrowd, which also makes the
    // figures.
    auto* manager = w.scene.createObject("FigureManager")->addComponent<FigureManager>();
    manager->pf = w.scene.createTemplate("Pnj");
    manager->pfLvl2 = w.scene.createTemplate("PnjLvl2");

    CrowdPlan plan;
    plan.characters = {{Vec3(1, 2, 3), 1}, {Vec3(4, 5, 6), 2}, {Vec3(7, 8, 9), 1}};
    // Figure 2 is level 2 although the type-2 character has index 1: figures follow this list, not
    // the character types.
    plan.level2Figures = {2};
    plan.cubes = {Vec3(20.62f, 0.17f, 7.0f), Vec3(17.62f, 0.17f, 7.0f)};
    // Only characters count: three of them, with the two cubes left out.
    EXPECT_EQ(spawner->placeCrowd(plan), 3);

    std::vector<Entity> all = crowd();
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(at(all[i]), plan.characters[i].position);
        EXPECT_EQ(w.em().getComponent<CharacterTag>(all[i]).type, plan.characters[i].type);
        EXPECT_EQ(w.em().getComponent<EntityMovementData>(all[i]).moveSpeed, 320.0f);
    }
    EXPECT_EQ(templateAt(), kSpawnerAt);  // copies leave the template where it was
    std::vector<Vec3> cubes;
    w.scene.forEachObject([&](pg::GameObject& o) {
        if (o.name() == "PnjCube(Clone)") cubes.push_back(o.transform().position());
    });
    EXPECT_EQ(cubes, plan.cubes);
    EXPECT_EQ(w.gm.run().totalCharacters, 3);
    ASSERT_EQ(FigureManager::figures.size(), 3u);
    EXPECT_EQ(FigureManager::figures[1]->name(), "Pnj(Clone)");
    EXPECT_EQ(FigureManager::figures[2]->name(), "PnjLvl2(Clone)");
}

TEST_F(CrowdSpawnerTest, TheLevelsCrowdMatchesItsPlan) {
    const LevelPlan plan = planLevel(7);
    const int count = spawner->placeCrowd(plan.crowd);
    std::vector<Entity> all = crowd();
    // Sizes are asserted first, so the loop below can't index past the end of the plan.
    ASSERT_EQ(static_cast<int>(all.size()), count);
    ASSERT_EQ(all.size(), plan.crowd.characters.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(at(all[i]), plan.crowd.characters[i].position) << i;
}

}  // namespace
}  // namespace game
