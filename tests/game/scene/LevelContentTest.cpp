// The level's scene content in the real "GameScene": it is built as its plan says, the path
// covers the street line on every level, the diamonds carry their kinds, and the grounds
// keep what they must.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/crowd/Components.h"
#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/crowd/Swallowable.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelDresser.h"
#include "game/level/LevelLayout.h"
#include "game/level/PathGenerator.h"
#include "game/scene/LevelCatalogue.h"
#include "game/scene/LevelModels.h"
#include "game/scene/SceneContext.h"
#include "platform/ecs/World.h"
#include "platform/engine/Render.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"

namespace {

// Returns the first component of type T in the scene, or null when no object has one.
// forEachObject has no early stop here, so the check on `found` keeps later matches from replacing
// the first.
template <class T>
T* find(pg::Scene& scene) {
    T* found = nullptr;
    scene.forEachObject([&](pg::GameObject& o) {
        if (!found) found = o.getComponent<T>();
    });
    return found;
}

// A level's scene after one whole frame, so the systems have run once and anything the first frame
// removes is already gone. Tests that need the untouched start use OpenedLevel instead.
struct LevelScene {
    explicit LevelScene(int level) {
        pg::PlayerPrefs::openInMemory();
        // The harness member is built before this body runs, but its scene load is still pending.
        // The level index therefore has to be stored before frame(), which applies the load; set
        // later, it would not choose the level.
        pg::PlayerPrefs::setInt("CurrentLevelIndex", level);
        harness.frame();
        gen = find<game::PathGenerator>(harness.scene());
        lines = find<game::LevelDresser>(harness.scene());
    }
    testing_support::GameHarness harness;
    game::PathGenerator* gen = nullptr;
    game::LevelDresser* lines = nullptr;
};

// The scene as the first frame opens: loaded, with every creation and start step run and
// nothing after them (the crowd has not moved, no diamond has fallen).
struct OpenedLevel {
    explicit OpenedLevel(int level) {
        pg::PlayerPrefs::openInMemory();
        pg::PlayerPrefs::setInt("CurrentLevelIndex", level);
        // These three calls do by hand the opening part of a frame, in its order: the load once
        // the level index is stored, then the clock, then the start steps. Calling harness.frame()
        // instead would also move the crowd and drop diamonds, and the exact comparisons with the
        // plan would fail.
        pg::SceneManager::applyPendingLoad();
        pg::Time::beginFrame(1.0f / 60.0f);
        harness.scene().runStarts();
        gen = find<game::PathGenerator>(harness.scene());
        lines = find<game::LevelDresser>(harness.scene());
        spawner = find<game::CrowdSpawner>(harness.scene());
    }
    testing_support::GameHarness harness;
    game::PathGenerator* gen = nullptr;
    game::LevelDresser* lines = nullptr;
    game::CrowdSpawner* spawner = nullptr;
};

// Instances carry their template's name with this suffix, so the name is the link from a copy back
// to its template. The template itself lacks the suffix and is never taken for a copy.
std::string cloneOf(const pg::GameObject* t) {
    return t->name() + "(Clone)";
}

// The children of `parent` that are copies of templates in `list`, with their indices.
std::vector<std::pair<int, pg::Transform*>> copiesOf(const pg::GameObject* parent,
                                                     const std::vector<pg::GameObject*>& list) {
    std::vector<std::pair<int, pg::Transform*>> out;
    // The children form the outer loop, so the result keeps child order and can be compared with
    // the plan entry by entry. The inner loop does not stop at a match: two templates sharing a
    // name would list one child twice and upset the counts checked by the callers.
    for (pg::Transform* c : parent->transform().children())
        for (std::size_t i = 0; i < list.size(); ++i)
            if (c->gameObject()->name() == cloneOf(list[i]))
                out.push_back({static_cast<int>(i), c});
    return out;
}

// The world heading of `t` against a turn of `degrees` about the vertical.
void expectHeading(const pg::Transform& t, float degrees) {
    // Turns the forward axis and compares directions, so angles a full turn apart count as equal.
    // A turn of a gives (sin a, 0, cos a): 90 degrees must yield (1, 0, 0). The zero y also
    // rejects a copy that is pitched up or down.
    const pg::Vec3 f = t.rotation() * pg::Vec3(0.0f, 0.0f, 1.0f);
    const float a = glm::radians(degrees);
    EXPECT_NEAR(f.x, std::sin(a), 1e-5f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    EXPECT_NEAR(f.z, std::cos(a), 1e-5f);
}

void expectProps(const pg::GameObject* slab, const std::vector<pg::GameObject*>& templates,
                 const std::vector<game::PlannedProp>& props) {
    const auto copies = copiesOf(slab, templates);
    // Equal counts are needed before copies[i] is read below. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next group of props.
    ASSERT_EQ(copies.size(), props.size());
    for (std::size_t i = 0; i < props.size(); ++i) {
        const auto& [index, t] = copies[i];
        EXPECT_EQ(index, props[i].templateIndex) << i;
        EXPECT_EQ(t->localPosition(), props[i].position) << i;
        // The scale is compared only where the plan sets one; otherwise the copy's own scale is
        // left unchecked. A missing angle, in contrast, is checked as a heading of 0.
        if (props[i].scale) {
            EXPECT_EQ(t->localScale(), pg::Vec3(*props[i].scale)) << i;
        }
        expectHeading(*t, props[i].angle.value_or(0.0f));
    }
}

// Everything the plan decides is what the scene shows, read back from the scene itself:
// level 1 (undressed), one level of each theme, and a level far on.
TEST(LevelContent, TheSceneIsBuiltAsPlanned) {
    for (int level : {1, 2, 3, 4, 5, 6, 1187}) {
        SCOPED_TRACE(level);
        OpenedLevel s(level);
        ASSERT_NE(s.gen, nullptr);
        ASSERT_NE(s.lines, nullptr);
        ASSERT_NE(s.spawner, nullptr);
        // The plan is worked out afresh here, apart from the one the scene used, so the test also
        // relies on planLevel giving the same result each time for a level. Positions are compared
        // exactly, without a tolerance.
        const game::LevelPlan plan = game::planLevel(level);
        EXPECT_EQ(s.lines->theme, plan.theme);

        const std::vector<pg::Transform*>& pieces = s.gen->transform().children();
        ASSERT_EQ(pieces.size(), plan.path.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->gameObject()->name(), cloneOf(s.gen->templateOf(plan.path[i])));
            EXPECT_EQ(pieces[i]->localPosition(), plan.path[i].position) << i;
        }

        ASSERT_TRUE(plan.skyColourIndex.has_value());
        EXPECT_EQ(s.lines->skyMat->color,
                  s.lines->skyColours.at(static_cast<std::size_t>(*plan.skyColourIndex)));

        pg::GameObject* slabs[3] = {s.lines->slab1, s.lines->slab2, s.lines->slab3};
        EXPECT_EQ(plan.dressed, level >= 2);
        // An undressed level has no ground material or street choice to compare, so these checks
        // are skipped for level 1. The building and prop checks further down run for it as well.
        if (plan.dressed) {
            ASSERT_TRUE(plan.groundMaterialIndex.has_value());
            const pg::MaterialPtr ground =
                s.lines->themed().grounds.at(static_cast<std::size_t>(*plan.groundMaterialIndex));
            for (pg::GameObject* g : s.lines->groundRendererElements)
                EXPECT_EQ(g->getComponent<pg::MeshRenderer>()->materials.at(0), ground);
            EXPECT_EQ(s.lines->street->activeSelf(), plan.cityStreet);
            EXPECT_EQ(s.lines->streetWestern->activeSelf(), plan.westernStreet);
        }
        // One counter runs on across all three slabs, so the plan must list its buildings slab by
        // slab and, within a slab, in child order. With 4 on the first slab and 3 on the second,
        // they match entries 0 to 3 and 4 to 6. The ASSERT keeps the index in range, and the check
        // after the loop catches planned buildings that were not placed.
        std::size_t b = 0;
        for (int slab = 0; slab < 3; ++slab)
            for (const auto& [index, t] : copiesOf(slabs[slab], s.lines->themed().buildings)) {
                ASSERT_LT(b, plan.buildings.size());
                const game::PlannedBuilding& p = plan.buildings[b++];
                EXPECT_EQ(p.slab, slab);
                EXPECT_EQ(index, p.templateIndex);
                EXPECT_EQ(t->localPosition(), p.position);
                EXPECT_EQ(t->localScale(), p.scale);
                expectHeading(*t, p.angle);
            }
        EXPECT_EQ(b, plan.buildings.size());
        // The four kinds share the first slab as parent. Each call picks out its own by template
        // name, so only the order within a kind matters, not how the kinds are mixed.
        expectProps(s.lines->slab1, s.lines->themed().grass, plan.grass);
        expectProps(s.lines->slab1, s.lines->themed().trees, plan.trees);
        expectProps(s.lines->slab1, s.lines->themed().cars, plan.cars);
        expectProps(s.lines->slab1, s.lines->themed().roadside, plan.roadside);

        std::vector<pg::Vec3> diamonds;
        std::vector<pg::Vec3> ends;
        // The conditional picks which vector receives the position. Any child that is not a copy
        // of the end diamond counts as a line diamond, so a stray object here would show up as a
        // mismatch with the plan.
        for (pg::Transform* c : s.lines->diamsContainer->transform().children())
            (c->gameObject()->name() == cloneOf(s.lines->diamsEnd) ? ends : diamonds)
                .push_back(c->position());
        EXPECT_EQ(diamonds, plan.diamonds);
        // Comparing with a one-element list checks both the place of the end diamond and that
        // there is exactly one.
        EXPECT_EQ(ends, std::vector<pg::Vec3>{plan.endDiamond});

        std::vector<pg::Vec3> crowd;
        pg::ecs::World::defaultGameObjectInjectionWorld()
            ->entityManager()
            .createQuery<game::CharacterTag, pg::ecs::Translation>()
            .forEach<pg::ecs::Translation>(
                [&](pg::ecs::Entity, pg::ecs::Translation& t) { crowd.push_back(t.value); });
        ASSERT_EQ(crowd.size(), plan.crowd.characters.size());
        // ASSERT stops at the first difference, so a crowd shifted by one entry does not report a
        // failure for each character after it.
        for (std::size_t i = 0; i < crowd.size(); ++i)
            ASSERT_EQ(crowd[i], plan.crowd.characters[i].position) << i;
        std::vector<int> level2;
        const auto& figures = game::FigureManager::figures;
        // Slots without an object are passed over but still counted, because the plan names
        // figures by their index in this list.
        for (std::size_t i = 0; i < figures.size(); ++i)
            if (figures[i].get() && figures[i]->name() == "PnjLvl2(Clone)")
                level2.push_back(static_cast<int>(i));
        EXPECT_EQ(level2, plan.crowd.level2Figures);
        std::vector<pg::Vec3> cubes;
        // The cubes are gathered from the whole scene, whatever their parent, and must come up in
        // the order the plan lists them.
        s.harness.scene().forEachObject([&](pg::GameObject& o) {
            if (o.name() == cloneOf(s.spawner->propCube)) cubes.push_back(o.transform().position());
        });
        EXPECT_EQ(cubes, plan.crowd.cubes);
    }
}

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
    // The stretch of z that the joined pieces must cover without a break, and the x of the
    // street's centre line.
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
            // The mesh bounds are shifted by the position alone, which gives the true span along z
            // as long as a piece is neither turned nor scaled.
            spans.push_back({p.z + mr->mesh->boundsMin.z, p.z + mr->mesh->boundsMax.z});
            // The street band of the overlay lies on the piece at both of its ends.
            const float shift = path[i].slot == game::PathSlot::Turn
                                    ? cat.turns[static_cast<std::size_t>(path[i].templateIndex)].x
                                    : 0.0f;
            // A turn's far end lies sideways by its catalogue x, so both ends are tested; a block
            // has shift 0 and tests the same point twice. The distance from the street's centre
            // plus half the street's width must stay within half the piece's width.
            for (float end : {0.0f, shift})
                EXPECT_LE(std::abs(p.x + end - centre) + game::levelmodels::kStreetHalfWidth,
                          game::levelmodels::kPieceHalfWidth)
                    << level << " " << c->gameObject()->name();
        }
        std::sort(spans.begin(), spans.end());
        float reach = spans.front().first;
        EXPECT_LE(reach, from) << level;
        // With the spans sorted by start, `reach` is the furthest z covered so far, and each span
        // must begin at or before it. Spans -6 to 4 and 3 to 12 move it to 4, then 12; a next span
        // from 13 would be a gap. The max matters when a long piece ends beyond the one after it,
        // and the small allowance absorbs rounding at the seams.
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
        EXPECT_EQ(s.lines->diams->getComponent<game::Swallowable>()->type,
                  game::ScoreKind::Diamond);
        EXPECT_EQ(s.lines->diamsEnd->getComponent<game::Swallowable>()->type,
                  game::ScoreKind::BonusPrize);
        std::size_t line = 0, end = 0;
        for (pg::Transform* c : s.lines->diamsContainer->transform().children()) {
            auto* other = c->gameObject()->getComponent<game::Swallowable>();
            ASSERT_NE(other, nullptr);
            // The copies are told apart by kind, not by name, since the kind decides which of them
            // survive. A line diamond at exactly 97 may remain, so the bound below includes it.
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
    // Both must be the very same material object, not an equal copy: the dresser colours its own
    // pointer, and only a shared one carries that colour to the drawn sky.
    EXPECT_EQ(pg::RenderSettings::skyMaterial, s.lines->skyMat);
    ASSERT_TRUE(s.lines->plan->skyColourIndex.has_value());
    EXPECT_EQ(s.lines->skyMat->color,
              s.lines->skyColours.at(static_cast<std::size_t>(*s.lines->plan->skyColourIndex)));
}

TEST(LevelContent, GroundElementsKeepTheirFourthSlot) {
    std::vector<pg::MaterialPtr> fourth;
    {
        // Level 1 leaves the ground undressed and so supplies the reference materials. The inner
        // scope ends that scene before the next one is opened, and the copied pointers keep the
        // materials readable afterwards.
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
            // The materials come from different scenes, so they are compared by name. Dressing
            // must leave the last slot as it was, put one material in the first and third, and
            // that one must differ from the last.
            EXPECT_EQ(mats[3]->name, fourth[i]->name) << level;
            EXPECT_EQ(mats[0], mats[2]);
            EXPECT_NE(mats[0]->name, fourth[i]->name);
        }
    }
}

TEST(LevelContent, EveryThemeHasDistinctGroundLooks) {
    LevelScene s(1);
    std::vector<pg::MaterialPtr> all;
    for (const game::LevelDresser::ThemeTemplates& theme : s.lines->themes) {
        EXPECT_GE(theme.grounds.size(), 2u);
        all.insert(all.end(), theme.grounds.begin(), theme.grounds.end());
    }
    // Compares each pair once, across themes as well as within one. Two grounds may share a colour
    // if their patterns differ, or a pattern if their colours do.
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
                // There must be one material for each submesh, neither fewer nor more.
                EXPECT_EQ(r->materials.size(), r->mesh->subMeshes.size());
            }
    }
}

TEST(LevelContent, DiamondsRestOnTheGroundWhereTheyWerePlaced) {
    pg::PlayerPrefs::openInMemory();
    // Unlike in LevelScene, the level is stored before the harness exists. The builder reads it
    // through contextForStoredLevel when the scene is built.
    pg::PlayerPrefs::setInt("CurrentLevelIndex", 2);
    testing_support::GameHarness h([](pg::Scene& s) {
        game::SceneContext ctx = game::contextForStoredLevel(s);
        game::buildCameraAndLight(ctx);
        game::buildFlowContent(ctx);
        game::buildLevelContent(ctx);
        pg::PhysicsWorld::install(s);
        pg::GameObject* ground = s.createObject("PlainGround");
        ground->transform().setPosition(pg::Vec3(19.12f, -0.5f, 50.0f));
        // Centred at y -0.5 and 1 high, the box has its top at y 0. It spans x 9.12 to 29.12 and z
        // -20 to 120, which takes in the end diamond at z 98.
        ground->addComponent<pg::BoxCollider>()->size = pg::Vec3(20.0f, 1.0f, 140.0f);
    });
    h.frame();
    auto* lines = find<game::LevelDresser>(h.scene());
    ASSERT_NE(lines, nullptr);
    std::vector<std::pair<pg::Transform*, pg::Vec3>> placed;
    // Positions are taken after the first frame, once the far line diamonds have gone. What
    // remains is at least 54 line diamonds and the end one, hence the 55 below.
    for (pg::Transform* c : lines->diamsContainer->transform().children())
        placed.push_back({c, c->position()});
    ASSERT_GE(placed.size(), 55u);
    // Gives the physics time to act: a diamond placed too high would drop and one placed too low
    // would be pushed up, either of which shows as a change in y.
    h.frames(120);
    for (auto [t, p] : placed) {
        pg::Vec3 now = t->position();
        EXPECT_NEAR(now.x, p.x, 0.05f);
        EXPECT_NEAR(now.z, p.z, 0.05f);
        EXPECT_NEAR(now.y, p.y, 0.03f) << "a diamond floats or sinks";
    }
}

}  // namespace
