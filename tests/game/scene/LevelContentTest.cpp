// The level's scene content in the real "GameScene": the path covers the street line on
// every level, the diamonds carry their kinds, and the grounds keep what they must.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/crowd/Swallowable.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelDresser.h"
#include "game/level/PathGenerator.h"
#include "game/level/LevelLayout.h"
#include "game/scene/LevelCatalogue.h"
#include "game/scene/LevelModels.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"

namespace {

template <class T>
T* find(pg::Scene& scene) {
    T* found = nullptr;
    scene.forEachObject([&](pg::GameObject& o) {
        if (!found) found = o.getComponent<T>();
    });
    return found;
}

struct LevelScene {
    explicit LevelScene(int level) {
        pg::PlayerPrefs::openInMemory();
        pg::PlayerPrefs::setInt("CurrentLevelIndex", level);
        harness.frame();
        gen = find<game::PathGenerator>(harness.scene());
        lines = find<game::LevelDresser>(harness.scene());
    }
    testing_support::GameHarness harness;
    game::PathGenerator* gen = nullptr;
    game::LevelDresser* lines = nullptr;
};

TEST(LevelContent, PathTemplatesFollowTheCatalogue) {
    LevelScene s(1);
    ASSERT_NE(s.gen, nullptr);
    const game::LevelCatalogue& c = game::levelCatalogue();
    EXPECT_GE(c.blocks.size(), 12u);
    EXPECT_GE(c.turns.size(), 5u);
    EXPECT_EQ(s.gen->blocks.size(), c.blocks.size());
    EXPECT_EQ(s.gen->turns.size(), c.turns.size());
    ASSERT_NE(s.gen->plan, nullptr);
    EXPECT_EQ(s.gen->plan->level, 1);
}

TEST(LevelContent, StreetCoversTheCentreLineOnEveryLevel) {
    const float centre = game::layout::kStreetCentreX, from = -6.0f, to = 105.0f;
    const game::LevelCatalogue& cat = game::levelCatalogue();
    for (int level = 1; level <= 120; ++level) {
        LevelScene s(level);
        ASSERT_NE(s.gen, nullptr);
        const std::vector<pg::Transform*>& copies = s.gen->transform().children();
        const std::vector<game::PlannedPiece>& path = s.gen->plan->path;
        ASSERT_EQ(copies.size(), path.size());
        std::vector<std::pair<float, float>> spans;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const pg::Transform* c = copies[i];
            EXPECT_EQ(c->gameObject()->name(), s.gen->templateOf(path[i])->name() + "(Clone)");
            auto* mr = c->gameObject()->getComponent<pg::MeshRenderer>();
            ASSERT_NE(mr, nullptr);
            pg::Vec3 p = c->position();
            spans.push_back({p.z + mr->mesh->boundsMin.z, p.z + mr->mesh->boundsMax.z});
            // The street band of the overlay lies on the piece at both of its ends.
            const float shift = path[i].slot == game::PathSlot::Turn
                                    ? cat.turns[static_cast<std::size_t>(path[i].templateIndex)].x
                                    : 0.0f;
            for (float end : {0.0f, shift})
                EXPECT_LE(std::abs(p.x + end - centre) + game::levelmodels::kStreetHalfWidth,
                          game::levelmodels::kPieceHalfWidth)
                    << level << " " << c->gameObject()->name();
        }
        std::sort(spans.begin(), spans.end());
        float reach = spans.front().first;
        EXPECT_LE(reach, from) << level;
        for (auto [a, b] : spans) {
            EXPECT_LE(a, reach + 1e-3f) << level << ": gap before z = " << a;
            reach = std::max(reach, b);
        }
        EXPECT_GE(reach, to) << level;
    }
}

TEST(LevelContent, DiamondKindsDecideWhatOutlivesTheFirstFrame) {
    // Line diamonds are kind 99: those beyond z = 97 go in the first frame. The end
    // diamond at z = 98 is kind 100 and stays.
    for (int level : {1, 3, 8}) {
        LevelScene s(level);
        ASSERT_NE(s.lines, nullptr);
        EXPECT_EQ(s.lines->diams->getComponent<game::Swallowable>()->type, game::ScoreKind::Diamond);
        EXPECT_EQ(s.lines->diamsEnd->getComponent<game::Swallowable>()->type, game::ScoreKind::BonusPrize);
        std::size_t line = 0, end = 0;
        for (pg::Transform* c : s.lines->diamsContainer->transform().children()) {
            auto* other = c->gameObject()->getComponent<game::Swallowable>();
            ASSERT_NE(other, nullptr);
            if (other->type == game::ScoreKind::BonusPrize) {
                ++end;
                EXPECT_EQ(c->position().z, 98.0f);
            } else {
                ++line;
                EXPECT_LE(c->position().z, 97.0f);
            }
        }
        EXPECT_EQ(end, 1u);
        EXPECT_TRUE(line == 54u || line == 55u) << line;
    }
}

TEST(LevelContent, SkyIsTheRenderSettingsSky) {
    LevelScene s(5);
    ASSERT_NE(s.lines, nullptr);
    EXPECT_EQ(pg::RenderSettings::skyMaterial, s.lines->skyMat);
    ASSERT_TRUE(s.lines->plan->skyColourIndex.has_value());
    EXPECT_EQ(s.lines->skyMat->color,
              s.lines->skyColours.at(static_cast<std::size_t>(*s.lines->plan->skyColourIndex)));
}

TEST(LevelContent, GroundElementsKeepTheirFourthSlot) {
    std::vector<pg::MaterialPtr> fourth;
    {
        LevelScene s(1);
        for (pg::GameObject* g : s.lines->groundRendererElements)
            fourth.push_back(g->getComponent<pg::MeshRenderer>()->materials.at(3));
    }
    for (int level : {2, 3, 4, 5, 6}) {
        LevelScene s(level);
        ASSERT_EQ(s.lines->groundRendererElements.size(), fourth.size());
        for (std::size_t i = 0; i < fourth.size(); ++i) {
            const auto& mats =
                s.lines->groundRendererElements[i]->getComponent<pg::MeshRenderer>()->materials;
            ASSERT_EQ(mats.size(), 4u);
            EXPECT_EQ(mats[3]->name, fourth[i]->name) << level;
            EXPECT_EQ(mats[0], mats[2]);
            EXPECT_NE(mats[0]->name, fourth[i]->name);
        }
    }
}

TEST(LevelContent, EveryThemeHasDistinctGroundLooks) {
    LevelScene s(1);
    std::vector<pg::MaterialPtr> all;
    for (const auto* list :
         {&s.lines->groundMaterials, &s.lines->groundMaterialsJapan,
          &s.lines->groundMaterialsWestern, &s.lines->groundMaterialsHightCity}) {
        EXPECT_GE(list->size(), 2u);
        all.insert(all.end(), list->begin(), list->end());
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_TRUE(all[i]->color != all[j]->color || all[i]->pattern != all[j]->pattern)
                << all[i]->name << " / " << all[j]->name;
}

TEST(LevelContent, DressedCopiesAreDrawn) {
    // Buildings, cars and props show a model: on the copy itself or on its model child.
    for (int level : {2, 3, 4, 5, 6}) {
        LevelScene s(level);
        for (pg::GameObject* slab : {s.lines->slab1, s.lines->slab2, s.lines->slab3})
            for (pg::Transform* c : slab->transform().children()) {
                auto* r = c->gameObject()->getComponentInChildren<pg::MeshRenderer>();
                ASSERT_NE(r, nullptr) << c->gameObject()->name();
                EXPECT_FALSE(r->mesh->indices.empty());
                EXPECT_EQ(r->materials.size(), r->mesh->subMeshes.size());
            }
    }
}

TEST(LevelContent, DiamondsRestOnTheGroundWhereTheyWerePlaced) {
    pg::PlayerPrefs::openInMemory();
    pg::PlayerPrefs::setInt("CurrentLevelIndex", 2);
    testing_support::GameHarness h([](pg::Scene& s) {
        game::SceneContext ctx = game::contextForStoredLevel(s);
        game::buildCameraAndLight(ctx);
        game::buildFlowContent(ctx);
        game::buildLevelContent(ctx);
        pg::PhysicsWorld::install(s);
        pg::GameObject* ground = s.createObject("PlainGround");
        ground->transform().setPosition(pg::Vec3(19.12f, -0.5f, 50.0f));
        ground->addComponent<pg::BoxCollider>()->size = pg::Vec3(20.0f, 1.0f, 140.0f);
    });
    h.frame();
    auto* lines = find<game::LevelDresser>(h.scene());
    ASSERT_NE(lines, nullptr);
    std::vector<std::pair<pg::Transform*, pg::Vec3>> placed;
    for (pg::Transform* c : lines->diamsContainer->transform().children())
        placed.push_back({c, c->position()});
    ASSERT_GE(placed.size(), 55u);
    h.frames(120);
    for (auto [t, p] : placed) {
        pg::Vec3 now = t->position();
        EXPECT_NEAR(now.x, p.x, 0.05f);
        EXPECT_NEAR(now.z, p.z, 0.05f);
        EXPECT_NEAR(now.y, p.y, 0.03f) << "a diamond floats or sinks";
    }
}

}  // namespace
