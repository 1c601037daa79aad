#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/level/LevelDresser.h"
#include "game/level/SeededRandom.h"
#include "platform/engine/Scene.h"

namespace game {
namespace {

float yawOf(const pg::Transform& t) {
    pg::Vec3 f = t.rotation() * pg::Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Angle difference folded into [0, 360).
float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The dressing behaviour with small stand-in lists: every template is named after its list
// so that the copies can be told apart.
class DressScene {
  public:
    explicit DressScene(std::int32_t level) : scene_("dress") {
        GameManager::currentLevelIndex = level;
        scene_.beginBuild();
        pg::GameObject* obj = scene_.createObject("LevelLineManager");
        m = obj->addComponent<LevelDresser>();
        m->skyMat = std::make_shared<pg::Material>();
        m->diams = scene_.createTemplate("diam");
        m->diamsEnd = scene_.createTemplate("diamEnd");
        m->diamsContainer = scene_.createObject("Diamonds");
        m->street = scene_.createObject("street");
        m->streetWestern = scene_.createObject("streetWestern");
        m->streetWestern->setActive(false);
        m->slab1 = scene_.createObject("slab1");
        m->slab2 = scene_.createObject("slab2");
        m->slab3 = scene_.createObject("slab3");
        m->slab2->transform().setPosition(pg::Vec3(0, 0, 30));
        m->slab3->transform().setPosition(pg::Vec3(0, 0, 60));

        sceneGround = mat("sceneGround");
        kerb = mat("kerb");
        for (int slots : {3, 4}) {
            pg::GameObject* g = scene_.createObject("ground" + std::to_string(slots));
            auto* r = g->addComponent<pg::MeshRenderer>();
            r->materials.assign(3, sceneGround);
            if (slots == 4) r->materials.push_back(kerb);
            m->groundRendererElements.push_back(g);
        }
        m->groundMaterials = mats("city", 3);
        m->groundMaterialsJapan = mats("japan", 4);
        m->groundMaterialsWestern = mats("western", 2);
        m->groundMaterialsHightCity = mats("hight", 5);

        m->buildingCity = buildings("bCity", 3);
        m->buildingCityChina = buildings("bChina", 2);
        m->buildingJapan = buildings("bJapan", 4);
        m->buildingWestern = buildings("bWestern", 3);
        m->buildingHightCity = buildings("bHight", 1);
        m->japanGrass = templates("grass", 3);
        m->treeJapan = templates("tree", 2);
        m->objJapan = templates("objJapan", 3);
        m->carsHightCity = templates("carCity", 3);
        m->carsWESTERN = templates("carWestern", 2);
        m->objHightCity = templates("objCity", 4);
        m->treeWestern = templates("cactus", 2);
        scene_.endBuild();
        scene_.runStarts();
    }

    std::vector<pg::Transform*> under(pg::GameObject* parent, const std::string& prefix) {
        std::vector<pg::Transform*> out;
        for (pg::Transform* c : parent->transform().children())
            if (startsWith(c->gameObject()->name(), prefix)) out.push_back(c);
        return out;
    }
    std::vector<pg::Transform*> buildingsUnder(pg::GameObject* slab) { return under(slab, "b"); }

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
    std::vector<pg::GameObject*> templates(const std::string& prefix, int n) {
        std::vector<pg::GameObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(scene_.createTemplate(prefix + std::to_string(i)));
        return out;
    }
    std::vector<Building> buildings(const std::string& prefix, int n) {
        std::vector<Building> out;
        for (int i = 0; i < n; ++i) {
            Building b;
            b.obj = scene_.createTemplate(prefix + std::to_string(i));
            b.position = i == 0 ? pg::Vec3(2.5f, 0.1f, 7.0f) : pg::Vec3(3.0f + i, 0.2f * i, -4.0f);
            b.scale = pg::Vec3(0.5f + 0.1f * i);
            out.push_back(b);
        }
        return out;
    }

    pg::Scene scene_;
};

TEST(LevelDresser, ThemeFollowsTheFiveLevelCycle) {
    struct Case {
        std::int32_t level;
        Theme theme;
    };
    for (Case c : {Case{1, Theme::CITY}, Case{2, Theme::JAPAN},
                   Case{3, Theme::CHINA}, Case{4, Theme::WESTERN},
                   Case{5, Theme::HIGHTCITY}, Case{6, Theme::CITY},
                   Case{12, Theme::JAPAN}, Case{2147483647, Theme::JAPAN}})
        EXPECT_EQ(themeForLevel(c.level), c.theme) << c.level;
    DressScene s(4);
    EXPECT_EQ(s.m->theme, Theme::WESTERN);
    EXPECT_STREQ(themeName(Theme::HIGHTCITY), "HIGHTCITY");
}

TEST(LevelDresser, SkyColourTableAndDraw) {
    DressScene s(9);
    ASSERT_EQ(s.m->listColorsSky.size(), 19u);
    EXPECT_EQ(s.m->listColorsSky[0], pg::Color(145 / 255.0f, 209 / 255.0f, 238 / 255.0f, 1.0f));
    EXPECT_EQ(s.m->listColorsSky[18], pg::Color(250 / 255.0f, 140 / 255.0f, 105 / 255.0f, 1.0f));
    std::set<std::tuple<float, float, float>> distinct;
    for (const pg::Color& c : s.m->listColorsSky) distinct.insert({c.r, c.g, c.b});
    EXPECT_EQ(distinct.size(), 19u);
    SharedRandom::reseed(9);
    EXPECT_EQ(s.m->skyMat->color, s.m->listColorsSky[SharedRandom::range(0, 19)]);
}

TEST(LevelDresser, LevelOneIsNotDressedButGetsAllDiamonds) {
    DressScene s(1);
    EXPECT_EQ(s.m->theme, Theme::CITY);
    EXPECT_EQ(s.under(s.m->diamsContainer, "diam(Clone)").size(), 60u);
    EXPECT_EQ(s.under(s.m->diamsContainer, "diamEnd(Clone)").size(), 1u);
    for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3})
        EXPECT_TRUE(slab->transform().children().empty());
    for (pg::GameObject* g : s.m->groundRendererElements)
        for (const auto& mat : g->getComponent<pg::MeshRenderer>()->materials)
            EXPECT_TRUE(mat == s.sceneGround || mat == s.kerb);
    EXPECT_TRUE(s.m->street->activeSelf());
    EXPECT_FALSE(s.m->streetWestern->activeSelf());
    EXPECT_TRUE(s.m->selectedBuilding.empty());
}

TEST(LevelDresser, GroundMaterialListAndSeedPerTheme) {
    struct Case {
        std::int32_t level;
        std::string list;
        int count;
        std::int32_t seed;
        bool street, streetWestern;
    };
    for (const Case& c :
         {Case{2, "japan", 4, 7, false, false}, Case{3, "city", 3, 18, true, false},
          Case{4, "western", 2, 9, false, true}, Case{5, "hight", 5, 10, true, false},
          Case{6, "city", 3, 11, true, false}, Case{8, "city", 3, 23, true, false}}) {
        DressScene s(c.level);
        SharedRandom::reseed(c.seed);
        std::string expected = c.list + std::to_string(SharedRandom::range(0, c.count));
        for (pg::GameObject* g : s.m->groundRendererElements) {
            const auto& mats = g->getComponent<pg::MeshRenderer>()->materials;
            for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(mats[i]->name, expected) << c.level;
        }
        EXPECT_EQ(s.m->street->activeSelf(), c.street) << c.level;
        EXPECT_EQ(s.m->streetWestern->activeSelf(), c.streetWestern) << c.level;
    }
}

TEST(LevelDresser, FourSlotRendererKeepsItsFourthMaterial) {
    DressScene s(7);
    const auto& mats = s.m->groundRendererElements[1]->getComponent<pg::MeshRenderer>()->materials;
    ASSERT_EQ(mats.size(), 4u);
    EXPECT_NE(mats[0], s.sceneGround);
    EXPECT_EQ(mats[3], s.kerb);
}

TEST(LevelDresser, TwentyFourBuildingsOnTheRowDepths) {
    for (std::int32_t level : {3, 6, 7, 9, 10}) {
        DressScene s(level);
        for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3}) {
            auto b = s.buildingsUnder(slab);
            ASSERT_EQ(b.size(), 8u) << level;
            const float depths[4] = {-3.7f, -5.75f, -8.0f, -10.0f};
            for (std::size_t i = 0; i < 8; ++i) {
                EXPECT_EQ(b[i]->localPosition().z, depths[i % 4]);
                if (i < 4) {
                    EXPECT_GT(b[i]->localPosition().x, 0.0f);
                } else {
                    EXPECT_LT(b[i]->localPosition().x, 0.0f);
                }
            }
        }
    }
}

TEST(LevelDresser, BuildingRecordGivesSideXAndHeightButNotDepth) {
    // The first building record of every list sits at (2.5, 0.1, 7); its z never shows.
    int seen = 0;
    for (std::int32_t level = 2; level <= 12; ++level) {
        DressScene s(level);
        for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3}) {
            auto b = s.buildingsUnder(slab);
            for (std::size_t i = 0; i < b.size(); ++i) {
                const std::string& n = b[i]->gameObject()->name();
                if (n.find('0') == std::string::npos) continue;
                pg::Vec3 p = b[i]->localPosition();
                EXPECT_EQ(p.x, i < 4 ? 2.5f : -2.5f);
                EXPECT_EQ(p.y, 0.1f);
                EXPECT_NE(p.z, 7.0f);
                EXPECT_EQ(b[i]->localScale(), pg::Vec3(0.5f));
                ++seen;
            }
        }
    }
    EXPECT_GT(seen, 10);
}

TEST(LevelDresser, WesternBuildingsFaceTheStreetAndCarsAreSmallWithHeadings) {
    DressScene s(4);
    for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3}) {
        auto b = s.buildingsUnder(slab);
        ASSERT_EQ(b.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(yawOf(*b[i]), i < 4 ? 90.0f : -90.0f, 1e-3f);
    }
    auto cars = s.under(s.m->slab1, "carWestern");
    ASSERT_EQ(cars.size(), 4u);
    std::set<int> headings;
    const float windows[4][2] = {{-11, -4}, {-21, -14}, {-31, -24}, {-41, -34}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cars[i]->localScale(), pg::Vec3(0.2f));
        pg::Vec3 p = cars[i]->localPosition();
        EXPECT_LE(std::abs(p.x), 1.22f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_GE(p.z, windows[i][0]);
        EXPECT_LE(p.z, windows[i][1]);
        headings.insert(static_cast<int>(std::lround(yawOf(*cars[i]))));
    }
    EXPECT_GT(headings.size(), 1u);
    EXPECT_TRUE(s.under(s.m->slab1, "grass").empty());
    EXPECT_TRUE(s.under(s.m->slab1, "tree").empty());
    // WESTERN keeps the scene's roadside list.
    EXPECT_FALSE(s.under(s.m->slab1, "cactus").empty());
}

TEST(LevelDresser, JapanLevelCounts) {
    for (std::int32_t level : {2, 7, 12, 17, 22}) {
        DressScene s(level);
        auto grass = s.under(s.m->slab1, "grass");
        EXPECT_EQ(grass.size(), 30u);
        for (pg::Transform* g : grass) {
            pg::Vec3 p = g->localPosition();
            EXPECT_LE(std::abs(p.x), 1.76f);
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_GE(p.z, -40.0f);
            EXPECT_LE(p.z, 10.0f);
        }
        auto trees = s.under(s.m->slab1, "tree");
        EXPECT_TRUE(trees.size() == 3u || trees.size() == 4u) << trees.size();
        const float windows[4][2] = {{-12, -6}, {-18, -12}, {-27, -20}, {-37, -27}};
        for (std::size_t i = 0; i < trees.size(); ++i) {
            EXPECT_EQ(trees[i]->localPosition().y, 0.04f);
            EXPECT_GE(trees[i]->localPosition().z, windows[i][0]);
            EXPECT_LE(trees[i]->localPosition().z, windows[i][1]);
            EXPECT_EQ(trees[i]->localScale(), pg::Vec3(0.15f));
        }
        EXPECT_TRUE(s.under(s.m->slab1, "car").empty());
        auto objs = s.under(s.m->slab1, "objJapan");
        EXPECT_GE(objs.size(), 6u);
        EXPECT_LE(objs.size(), 9u);
        for (pg::Transform* o : objs) {
            float a = wrap360(yawOf(*o) + 0.5f);
            EXPECT_NEAR(std::fmod(a, 90.0f), 0.5f, 1e-2f);
            EXPECT_NEAR(yawOf(*o), yawOf(*objs[0]), 1e-3f);
        }
    }
}

TEST(LevelDresser, CityThemesHaveFourCarsAndOwnAnglesPerRoadsideObject) {
    for (std::int32_t level : {3, 5, 6, 8, 10}) {
        DressScene s(level);
        auto cars = s.under(s.m->slab1, "carCity");
        ASSERT_EQ(cars.size(), 4u);
        for (pg::Transform* c : cars) {
            EXPECT_EQ(c->localScale(), pg::Vec3(0.27f));
            EXPECT_LE(std::abs(c->localPosition().x), 1.12f);
            EXPECT_NEAR(yawOf(*c), 0.0f, 1e-4f);
        }
        auto objs = s.under(s.m->slab1, "objCity");
        ASSERT_GE(objs.size(), 6u);
        std::set<int> angles;
        for (pg::Transform* o : objs) angles.insert(static_cast<int>(std::lround(yawOf(*o) * 10)));
        EXPECT_GT(angles.size(), objs.size() / 2) << level;
    }
}

TEST(LevelDresser, RoadsideLineSpacingAndBands) {
    for (std::int32_t level = 2; level <= 60; ++level) {
        DressScene s(level);
        std::vector<pg::Transform*> objs;
        for (const char* prefix : {"objJapan", "objCity", "cactus"})
            for (pg::Transform* t : s.under(s.m->slab1, prefix)) objs.push_back(t);
        ASSERT_GE(objs.size(), 6u) << level;
        ASSERT_LE(objs.size(), 9u) << level;
        const float step = static_cast<float>(40 / static_cast<int>(objs.size()));
        for (std::size_t i = 0; i < objs.size(); ++i) {
            pg::Vec3 p = objs[i]->localPosition();
            EXPECT_LE(p.z, -static_cast<float>(i) * step) << level << " " << i;
            EXPECT_GE(p.z, -static_cast<float>(i + 1) * step) << level << " " << i;
            EXPECT_LE(std::abs(p.x), 1.12f);
            if (i > 0) {
                EXPECT_GE(objs[i - 1]->localPosition().z - p.z, 3.9f) << level << " " << i;
            }
        }
    }
}

TEST(LevelDresser, DiamondWindowsAndSides) {
    for (std::int32_t level : {1, 2, 4, 33}) {
        DressScene s(level);
        auto d = s.under(s.m->diamsContainer, "diam(Clone)");
        ASSERT_EQ(d.size(), 60u);
        for (std::size_t i = 0; i < 60; ++i) {
            pg::Vec3 p = d[i]->position();
            const float f = static_cast<float>(i);
            EXPECT_EQ(p.y, 0.15f);
            EXPECT_GE(p.z, 47.3f + 0.92f * f - 1e-3f) << i;
            EXPECT_LE(p.z, 48.2f + 0.92f * f + 1e-3f) << i;
            if (i % 2 == 0) {
                EXPECT_GE(p.x, 18.12f - 1e-4f);
                EXPECT_LE(p.x, 19.04f + 1e-4f);
            } else {
                EXPECT_GE(p.x, 19.2f - 1e-4f);
                EXPECT_LE(p.x, 20.12f + 1e-4f);
            }
            if (i > 0) {
                EXPECT_GT(p.z, d[i - 1]->position().z);
            }
            EXPECT_EQ(d[i]->rotation(), pg::identityQuat());
        }
        EXPECT_GE(d[59]->position().z, 101.58f - 1e-3f);
        auto end = s.under(s.m->diamsContainer, "diamEnd(Clone)");
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0]->position(), pg::Vec3(19.12f, 0.15f, 98.0f));
    }
}

TEST(LevelDresser, DiamondsFollowTheSkyDrawOnSeedLevel) {
    DressScene s(15);
    SharedRandom::reseed(15);
    SharedRandom::range(0, 19);
    float dz = SharedRandom::range(0.6f, 1.5f);
    float dx = SharedRandom::range(0.08f, 1.0f);
    pg::Vec3 p = s.under(s.m->diamsContainer, "diam(Clone)")[0]->position();
    EXPECT_EQ(p.x, 19.12f - dx);
    EXPECT_EQ(p.z, dz + 46.7f);
}

TEST(LevelDresser, SameLevelDressesTheSameWay) {
    auto snapshot = [](std::int32_t level) {
        DressScene s(level);
        std::vector<std::pair<std::string, pg::Vec3>> out;
        for (pg::GameObject* slab : {s.m->slab1, s.m->slab2, s.m->slab3})
            for (pg::Transform* c : slab->transform().children())
                out.push_back({c->gameObject()->name(), c->localPosition()});
        return out;
    };
    for (std::int32_t level : {2, 3, 4, 5, 6}) EXPECT_EQ(snapshot(level), snapshot(level));
}

}  // namespace
}  // namespace game
