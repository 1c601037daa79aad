// The level dresser builds what the level plan says, from stand-in templates named after
// their lists, so that every copy shows which list and entry it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/level/LevelDresser.h"
#include "game/scene/LevelCatalogue.h"
#include "platform/engine/Scene.h"

namespace game {
namespace {

// Compares the scene that LevelDresser builds with the plan it was given. DressScene wires a
// dresser to named templates and materials and runs the starts; the tests then read names,
// transforms, materials and active flags from the result. Copies are matched to the plan by their
// order among a parent's children, and their names tell which list entry was used. Headings are
// taken from the rotated forward axis, so (0, 0, 1) reads 0 degrees and (1, 0, 0) reads 90.
float yawOf(const pg::Transform& t) {
    pg::Vec3 f = t.rotation() * pg::Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Difference of two headings folded into [-180, 180).
float headingGap(float a, float b) {
    // Adding 540 shifts the difference by half a turn and keeps it positive for fmod, which would
    // otherwise return a negative remainder. For 179 and -179 it gives 898, then 178, and the
    // result is -2, not 358. The difference must not be below -540.
    float d = std::fmod(a - b + 540.0f, 360.0f);
    return d - 180.0f;
}

// One dressed level per instance: the constructor does all the work, so the tests only look at a
// finished scene. The scene owns the objects, and pointers taken from it must not outlive the
// instance.
class DressScene {
  public:
    explicit DressScene(std::int32_t level) : plan(planLevel(level)), scene_("dress") {
        const LevelCatalogue& c = levelCatalogue();
        // The plan, lists and scene objects are all wired before the build ends and the starts
        // run, so the dresser finds them complete.
        scene_.beginBuild();
        pg::GameObject* obj = scene_.createObject("LevelLineManager");
        m = obj->addComponent<LevelDresser>();
        // The dresser gets its own copy of the plan, and the tests compare against the one kept
        // here.
        m->plan = std::make_shared<const LevelPlan>(plan);
        m->skyColours = c.skyColours;
        m->skyMat = std::make_shared<pg::Material>();
        m->diams = scene_.createTemplate("diam");
        m->diamsEnd = scene_.createTemplate("diamEnd");
        m->diamsContainer = scene_.createObject("Diamonds");
        m->street = scene_.createObject("street");
        m->streetWestern = scene_.createObject("streetWestern");
        // The western street starts hidden, so a test that finds it shown knows the dresser
        // switched it on.
        m->streetWestern->setActive(false);
        m->slab1 = scene_.createObject("slab1");
        m->slab2 = scene_.createObject("slab2");
        m->slab3 = scene_.createObject("slab3");
        // Slabs 2 and 3 sit away from the origin, so a copy placed in world space instead of
        // relative to its slab would have the wrong local position.
        m->slab2->transform().setPosition(pg::Vec3(0, 0, 30));
        m->slab3->transform().setPosition(pg::Vec3(0, 0, 60));

        sceneGround = mat("sceneGround");
        kerb = mat("kerb");
        // One renderer has three material slots and the other a fourth with the kerb, to show that
        // a ground change stops after the third.
        for (int slots : {3, 4}) {
            pg::GameObject* g = scene_.createObject("ground" + std::to_string(slots));
            auto* r = g->addComponent<pg::MeshRenderer>();
            r->materials.assign(3, sceneGround);
            if (slots == 4) r->materials.push_back(kerb);
            m->groundRendererElements.push_back(g);
        }
        // Stand-ins named after their theme and list; every theme gets its own.
        for (int k = 0; k < kThemeCount; ++k) {
            const Theme theme = static_cast<Theme>(k);
            const std::string t = themeName(theme);
            const ThemeCatalogue& lists = c.of(theme);
            LevelDresser::ThemeTemplates& out = m->of(theme);
            out.grounds = mats(t + "-ground", lists.grounds);
            out.buildings = templates(t + "-building", static_cast<int>(lists.buildings.size()));
            out.cars = templates(t + "-car", lists.cars);
            out.roadside = templates(t + "-roadside", lists.roadside);
            out.grass = templates(t + "-grass", lists.grassTufts);
            out.trees = templates(t + "-tree", lists.trees);
            pg::GameObject* decoration = scene_.createObject(t + "-decoration");
            // Hidden at first, so an active decoration can only be the dresser's doing.
            decoration->setActive(false);
            out.decorations.push_back(decoration);
        }
        scene_.endBuild();
        scene_.runStarts();
    }

    std::vector<pg::Transform*> children(pg::GameObject* parent) {
        return parent->transform().children();
    }

    LevelPlan plan;
    LevelDresser* m = nullptr;
    pg::MaterialPtr sceneGround, kerb;

  private:
    pg::MaterialPtr mat(const std::string& name) {
        auto p = std::make_shared<pg::Material>();
        p->name = name;
        return p;
    }
    std::vector<pg::MaterialPtr> mats(const std::string& prefix, int n) {
        std::vector<pg::MaterialPtr> out;
        for (int i = 0; i < n; ++i) out.push_back(mat(prefix + std::to_string(i)));
        return out;
    }
    // The index is part of the name, so the first two cars of the CHINA theme are CHINA-car0 and
    // CHINA-car1.
    std::vector<pg::GameObject*> templates(const std::string& prefix, int n) {
        std::vector<pg::GameObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(scene_.createTemplate(prefix + std::to_string(i)));
        return out;
    }

    pg::Scene scene_;
};

// Instances carry their template's name with "(Clone)" added, so entry 2 of a list of cars would
// end in "car2(Clone)". An index outside the list throws from at() instead of matching a wrong
// name.
std::string copyOf(const std::vector<pg::GameObject*>& list, int index) {
    return list.at(static_cast<std::size_t>(index))->name() + "(Clone)";
}

TEST(LevelDresser, SkyThemeAndDiamondsOnEveryLevel) {
    for (std::int32_t level : {1, 2, 4, 33}) {
        DressScene s(level);
        EXPECT_EQ(s.m->theme, s.plan.theme);
        // Guards the dereference below: a plan without a sky colour ends the test here.
        ASSERT_TRUE(s.plan.skyColourIndex.has_value());
        EXPECT_EQ(s.m->skyMat->color,
                  s.m->skyColours.at(static_cast<std::size_t>(*s.plan.skyColourIndex)));
        auto d = s.children(s.m->diamsContainer);
        // Sixty diamonds along the level plus the end diamond, which is the last child, at index
        // 60.
        ASSERT_EQ(d.size(), 61u);
        for (std::size_t i = 0; i < 60; ++i) {
            EXPECT_EQ(d[i]->gameObject()->name(), "diam(Clone)");
            EXPECT_EQ(d[i]->position(), s.plan.diamonds[i]) << i;
            EXPECT_EQ(d[i]->rotation(), pg::identityQuat());
        }
        EXPECT_EQ(d[60]->gameObject()->name(), "diamEnd(Clone)");
        EXPECT_EQ(d[60]->position(), s.plan.endDiamond);
    }
}

TEST(LevelDresser, LevelOneKeepsTheScenesGroundAndStreet) {
    DressScene s(1);
    // Level 1 adds no buildings or props, so the slabs must have no children at all.
    for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3})
        EXPECT_TRUE(slab->transform().children().empty());
    for (pg::GameObject* g : s.m->groundRendererElements)
        for (const auto& mat : g->getComponent<pg::MeshRenderer>()->materials)
            EXPECT_TRUE(mat == s.sceneGround || mat == s.kerb);
    EXPECT_TRUE(s.m->street->activeSelf());
    EXPECT_FALSE(s.m->streetWestern->activeSelf());
}

TEST(LevelDresser, GroundMaterialOfTheThemeOnThreeSlotsAndStreetsAsPlanned) {
    for (std::int32_t level : {2, 3, 4, 5, 6}) {
        DressScene s(level);
        ASSERT_TRUE(s.plan.groundMaterialIndex.has_value());
        const pg::MaterialPtr& ground =
            s.m->themed().grounds.at(static_cast<std::size_t>(*s.plan.groundMaterialIndex));
        for (pg::GameObject* g : s.m->groundRendererElements) {
            const auto& mats = g->getComponent<pg::MeshRenderer>()->materials;
            // Materials are compared as shared pointers, so each slot must hold the theme's own
            // material, not an equal copy.
            for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(mats[i], ground) << level;
            if (mats.size() == 4) {
                EXPECT_EQ(mats[3], s.kerb);  // slots beyond the third keep their own
            }
        }
        EXPECT_EQ(s.m->street->activeSelf(), s.plan.cityStreet) << level;
        EXPECT_EQ(s.m->streetWestern->activeSelf(), s.plan.westernStreet) << level;
    }
    // Each level takes its own theme's list.
    EXPECT_EQ(DressScene(3).m->themed().grounds.at(0)->name, "CHINA-ground0");
    // The temporary scene lives until the whole comparison is done, so the name is read while its
    // material still exists.
    EXPECT_EQ(DressScene(2).m->themed().grounds.at(0)->name, "JAPAN-ground0");
}

TEST(LevelDresser, ThemeDecorationsShowOnTheirOwnDressedLevelsOnly) {
    for (std::int32_t level : {1, 2, 3, 4, 5, 6, 8}) {
        DressScene s(level);
        for (int k = 0; k < kThemeCount; ++k) {
            const Theme theme = static_cast<Theme>(k);
            // A decoration needs both a dressed plan and a matching theme. An undressed level
            // shows none, and a dressed one shows its own theme's and hides the rest.
            const bool shown = s.plan.dressed && theme == s.plan.theme;
            EXPECT_EQ(s.m->of(theme).decorations.at(0)->activeSelf(), shown)
                << level << " " << themeName(theme);
        }
    }
}

TEST(LevelDresser, BuildingsAndPropsAreThePlansCopies) {
    for (std::int32_t level : {2, 3, 4, 5, 6, 12}) {
        DressScene s(level);
        pg::GameObject* slabs[3] = {s.m->slab1, s.m->slab2, s.m->slab3};
        // `next` runs on across the three slabs without a reset, so the plan must list its
        // buildings grouped by slab, in the order 0, 1, 2. `k` starts again for each slab because
        // it counts that slab's children.
        std::size_t next = 0;
        for (int slab = 0; slab < 3; ++slab) {
            auto copies = s.children(slabs[slab]);
            // Slab 1 also carries the props, after its buildings.
            std::size_t k = 0;
            for (; next < s.plan.buildings.size() && s.plan.buildings[next].slab == slab;
                 ++next, ++k) {
                const PlannedBuilding& b = s.plan.buildings[next];
                // Stops the test before a missing copy is indexed past the end.
                ASSERT_LT(k, copies.size());
                EXPECT_EQ(copies[k]->gameObject()->name(),
                          copyOf(s.m->themed().buildings, b.templateIndex));
                EXPECT_EQ(copies[k]->localPosition(), b.position);
                EXPECT_EQ(copies[k]->localScale(), b.scale);
                // The folded gap treats 180 and -180 as the same heading, where a plain
                // subtraction would report 360.
                EXPECT_NEAR(headingGap(yawOf(*copies[k]), b.angle), 0.0f, 1e-3f) << level;
            }
            if (slab != 0) {
                // The other slabs hold buildings alone, so the count must already be used up.
                EXPECT_EQ(k, copies.size());
                continue;
            }
            // Pairs each planned list with the templates it draws from. Both are references into
            // the plan and the dresser, which outlive the loop.
            struct Props {
                const std::vector<PlannedProp>& planned;
                const std::vector<pg::GameObject*>& templates;
            };
            // The order grass, trees, cars, roadside is part of the check: `k` carries on from the
            // buildings, so props created in another order would be compared with the wrong
            // entries.
            for (const Props& props :
                 {Props{s.plan.grass, s.m->themed().grass},
                  Props{s.plan.trees, s.m->themed().trees}, Props{s.plan.cars, s.m->themed().cars},
                  Props{s.plan.roadside, s.m->themed().roadside}}) {
                for (const PlannedProp& p : props.planned) {
                    ASSERT_LT(k, copies.size());
                    const pg::Transform& t = *copies[k++];
                    EXPECT_EQ(t.gameObject()->name(), copyOf(props.templates, p.templateIndex));
                    EXPECT_EQ(t.localPosition(), p.position);
                    // A prop planned without a scale keeps size 1, and one without an angle faces
                    // 0 degrees.
                    EXPECT_EQ(t.localScale(), pg::Vec3(p.scale.value_or(1.0f)));
                    EXPECT_NEAR(headingGap(yawOf(t), p.angle.value_or(0.0f)), 0.0f, 1e-3f);
                }
            }
            // With every planned item matched, this rules out extra copies on slab 1.
            EXPECT_EQ(k, copies.size()) << level;
        }
    }
}

}  // namespace
}  // namespace game
