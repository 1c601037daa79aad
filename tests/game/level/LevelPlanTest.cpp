// The level plan's rules: which draws decide what, and where things go. Most cases use a
// small catalogue whose lists all differ in length, so a list mixed up with another shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/level/LevelPlan.h"
#include "game/level/SeededRandom.h"
#include "game/scene/LevelCatalogue.h"

namespace game {
namespace {

using layout::kStreetCentreX;
using pg::Vec3;

// Checks how a level number and a catalogue become a level layout: path, theme, ground, buildings,
// props, diamonds and crowd. The tests plan a level, mostly from this hand-made catalogue through
// smallPlan, then compare the plan with fixed ranges or with the planner's draws repeated by hand.
// SharedRandom is one generator used by planner and tests alike, so a repeat first reseeds it and
// then draws in the planner's order with the same bounds. Those bounds are the list sizes set
// here, so a changed size also changes the numbers written into the tests.
LevelCatalogue smallCatalogue() {
    LevelCatalogue c;
    // A piece is given as sideways shift, length along z and kind. The lengths 10, 20 and 8 are
    // what the expected depths in the path test are worked out from.
    c.begin = {0.0f, 10.0f, PathPieceType::Start};
    c.end = {0.0f, 30.0f, PathPieceType::End};
    c.blocks.assign(12, {0.0f, 20.0f, PathPieceType::Straight});
    c.turns.assign(5, {3.0f, 8.0f, PathPieceType::TurnRight});
    // Only red varies, as i / 19, which keeps the entries apart. The count matters more than the
    // colours, because it is the upper bound of the sky draw.
    for (int i = 0; i < 19; ++i) c.skyColours.push_back(pg::Color(i / 19.0f, 0.5f, 0.5f, 1.0f));
    auto buildings = [](int n) {
        std::vector<BuildingPlacement> out;
        // Entry 0 has values no other entry shares, so a test can tell it by its index and check
        // it exactly. Its depth of 7 and the others' -4 match none of the planned row depths, so a
        // depth taken from the placement would show.
        for (int i = 0; i < n; ++i)
            out.push_back({i == 0 ? Vec3(2.5f, 0.1f, 7.0f) : Vec3(3.0f + i, 0.2f * i, -4.0f),
                           Vec3(0.5f + 0.1f * i)});
        return out;
    };
    // The order is grounds, buildings, cars, roadside, then grass and trees. Only JAPAN names the
    // last two, and its 0 means it has no cars.
    c.of(Theme::CITY) = {3, buildings(3), 3, 4};
    c.of(Theme::CHINA) = {6, buildings(2), 5, 7};
    c.of(Theme::JAPAN) = {4, buildings(4), 0, 3, 3, 2};
    c.of(Theme::WESTERN) = {2, buildings(3), 2, 2};
    c.of(Theme::HIGHTCITY) = {5, buildings(1), 3, 4};
    c.sideOffset = 1.3f;
    return c;
}

// Builds a fresh catalogue on each call, so a test that edits its own copy can still compare
// against an unedited plan.
LevelPlan smallPlan(std::int32_t level) {
    return planLevel(level, smallCatalogue());
}

// --- Path ----------------------------------------------------------------------------

TEST(LevelPlanPath, FivePiecesByTheLengthAndShiftRules) {
    struct Case {
        float blockX, turnX;
        Vec3 expected[5];
    };
    // Every piece starts where the one before ends, less the overlap, and takes the
    // sideways shift of the one before; the end piece lies 5.25 further on.
    const Case cases[] = {
        {0.0f,
         3.0f,
         {Vec3(0), Vec3(0, 0, 9.75f), Vec3(0, 0, 29.5f), Vec3(3, 0, 37.25f), Vec3(3, 0, 62.5f)}},
        {0.5f,
         -1.0f,
         {Vec3(0), Vec3(0, 0, 9.75f), Vec3(0.5f, 0, 29.5f), Vec3(-0.5f, 0, 37.25f),
          Vec3(0, 0, 62.5f)}},
    };
    // Traced depths: 0 + 10 - 0.25 = 9.75, then 9.75 + 20 - 0.25 = 29.5, then 29.5 + 8 - 0.25 =
    // 37.25. The end piece takes no overlap: 37.25 + 20 + 5.25 = 62.5. In the second case x runs
    // 0, 0, 0.5, then 0.5 - 1 = -0.5, then -0.5 + 0.5 = 0.
    for (const Case& c : cases) {
        LevelCatalogue cat = smallCatalogue();
        // All blocks get one shift, and all turns another, so the expected positions hold
        // whichever template the seed picks.
        for (PathPiece& b : cat.blocks) b.x = c.blockX;
        for (PathPiece& t : cat.turns) t.x = c.turnX;
        const LevelPlan plan = planLevel(4, cat);
        // Stops the test on a wrong count, because the loop below indexes five pieces.
        ASSERT_EQ(plan.path.size(), 5u);
        const PathSlot slots[5] = {PathSlot::Begin, PathSlot::Block, PathSlot::Turn,
                                   PathSlot::Block, PathSlot::End};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(plan.path[i].slot, slots[i]) << i;
            EXPECT_EQ(plan.path[i].position, c.expected[i]) << i;
        }
    }
}

// Each of the three picks starts its sequence anew. The first block and the turn both use the
// first draw of seed level, one below 12 and the other below 5; the second block uses the first
// draw of seed level + 50.
TEST(LevelPlanPath, TemplatesComeFromTheLevelSeeds) {
    for (std::int32_t level : {1, 2, 6, 13, 50, 999}) {
        // The plan is made before the reseeds, since planning draws from the same generator and
        // would move it on.
        const LevelPlan plan = smallPlan(level);
        SharedRandom::reseed(level);
        const std::int32_t b1 = SharedRandom::range(0, 12);
        SharedRandom::reseed(level);
        const std::int32_t t = SharedRandom::range(0, 5);
        SharedRandom::reseed(level + 50);
        const std::int32_t b2 = SharedRandom::range(0, 12);
        EXPECT_EQ(plan.path[1].templateIndex, b1) << level;
        EXPECT_EQ(plan.path[2].templateIndex, t) << level;
        EXPECT_EQ(plan.path[3].templateIndex, b2) << level;
    }
    // Follows from the seeds: the second block of level 1 and the first block of level 51 both
    // come from seed 51 with the same bound.
    for (std::int32_t level = 1; level <= 40; ++level)
        EXPECT_EQ(smallPlan(level).path[3].templateIndex,
                  smallPlan(level + 50).path[1].templateIndex)
            << level;
}

// One empty list drops the whole path, the begin and end pieces included, instead of leaving a
// path with a gap.
TEST(LevelPlanPath, EmptyListsPlanNoPath) {
    LevelCatalogue noTurns = smallCatalogue();
    noTurns.turns.clear();
    LevelCatalogue noBlocks = smallCatalogue();
    noBlocks.blocks.clear();
    EXPECT_TRUE(planLevel(3, noTurns).path.empty());
    EXPECT_TRUE(planLevel(3, noBlocks).path.empty());
    // The rest of the level does not depend on the path's draws.
    EXPECT_EQ(planLevel(3, noTurns).diamonds, smallPlan(3).diamonds);
}

// --- Theme, sky, ground ----------------------------------------------------------------

TEST(LevelPlanDressing, ThemeCycleAndSkyDraw) {
    struct Case {
        std::int32_t level;
        Theme theme;
    };
    // The theme follows level modulo 5: 1 is CITY, 2 JAPAN, 3 CHINA, 4 WESTERN and 0 HIGHTCITY.
    // Level 12 leaves 2, and so does 2147483647, which also takes seed sums such as level + 50
    // past the 32-bit range.
    for (Case c : {Case{1, Theme::CITY}, Case{2, Theme::JAPAN}, Case{3, Theme::CHINA},
                   Case{4, Theme::WESTERN}, Case{5, Theme::HIGHTCITY}, Case{6, Theme::CITY},
                   Case{12, Theme::JAPAN}, Case{2147483647, Theme::JAPAN}}) {
        EXPECT_EQ(themeForLevel(c.level), c.theme) << c.level;
        EXPECT_EQ(smallPlan(c.level).theme, c.theme) << c.level;
    }
    EXPECT_STREQ(themeName(Theme::HIGHTCITY), "HIGHTCITY");
    for (std::int32_t level : {1, 9, 33}) {
        SharedRandom::reseed(level);
        EXPECT_EQ(smallPlan(level).skyColourIndex, SharedRandom::range(0, 19)) << level;
    }
}

TEST(LevelPlanDressing, GameSkyTableHasNineteenDistinctColours) {
    const std::vector<pg::Color>& sky = levelCatalogue().skyColours;
    ASSERT_EQ(sky.size(), 19u);
    EXPECT_EQ(sky[0], pg::Color(145 / 255.0f, 209 / 255.0f, 238 / 255.0f, 1.0f));
    EXPECT_EQ(sky[18], pg::Color(250 / 255.0f, 140 / 255.0f, 105 / 255.0f, 1.0f));
    // A set of tuples drops equal colours, so its size equals the table's only if no two entries
    // match in red, green and blue.
    std::set<std::tuple<float, float, float>> distinct;
    for (const pg::Color& c : sky) distinct.insert({c.r, c.g, c.b});
    EXPECT_EQ(distinct.size(), 19u);
}

// Level 1 has the CITY theme and keeps its street, but gets no ground material, buildings or
// props. Diamonds do not depend on the dressing.
TEST(LevelPlanDressing, LevelOneIsNotDressedButGetsAllDiamonds) {
    const LevelPlan plan = smallPlan(1);
    EXPECT_FALSE(plan.dressed);
    EXPECT_FALSE(plan.groundMaterialIndex.has_value());
    EXPECT_TRUE(plan.cityStreet);
    EXPECT_FALSE(plan.westernStreet);
    EXPECT_TRUE(plan.buildings.empty());
    for (const auto* props : {&plan.grass, &plan.trees, &plan.cars, &plan.roadside})
        EXPECT_TRUE(props->empty());
    EXPECT_EQ(plan.diamonds.size(), 60u);
}

TEST(LevelPlanDressing, GroundMaterialListSeedAndStreetsPerTheme) {
    struct Case {
        std::int32_t level;
        int count;
        std::int32_t seed;
        bool cityStreet, westernStreet;
    };
    // The ground seed is level + 5, except on CHINA levels, where it is level + 15: level 3 gives
    // 18 and level 8 gives 23, while level 6 gives 11. JAPAN has neither kind of street.
    for (const Case& c :
         {Case{2, 4, 7, false, false}, Case{3, 6, 18, true, false}, Case{4, 2, 9, false, true},
          Case{5, 5, 10, true, false}, Case{6, 3, 11, true, false}, Case{8, 6, 23, true, false}}) {
        const LevelPlan plan = smallPlan(c.level);
        EXPECT_TRUE(plan.dressed);
        SharedRandom::reseed(c.seed);
        EXPECT_EQ(plan.groundMaterialIndex, SharedRandom::range(0, c.count)) << c.level;
        EXPECT_EQ(plan.cityStreet, c.cityStreet) << c.level;
        EXPECT_EQ(plan.westernStreet, c.westernStreet) << c.level;
    }
    LevelCatalogue none = smallCatalogue();
    // With no ground materials there is nothing to draw from, so the index stays unset instead of
    // falling back to 0.
    none.of(Theme::JAPAN).grounds = 0;
    EXPECT_FALSE(planLevel(2, none).groundMaterialIndex.has_value());
}

// --- Buildings -------------------------------------------------------------------------

TEST(LevelPlanDressing, TwentyFourBuildingsOnTheRowDepthsBySideAndSlab) {
    // One level of each theme: CHINA, CITY, JAPAN, WESTERN and HIGHTCITY.
    for (std::int32_t level : {3, 6, 7, 9, 10}) {
        const LevelPlan plan = smallPlan(level);
        ASSERT_EQ(plan.buildings.size(), 24u) << level;
        const float depths[4] = {-3.7f, -5.75f, -8.0f, -10.0f};
        // The list is ordered by slab, then side with the right first, then depth: 3 x 2 x 4 = 24.
        // Building 13 is on slab 13 / 8 = 1, on the left since 13 % 8 = 5, at depth 13 % 4 = 1,
        // which is -5.75.
        for (std::size_t i = 0; i < 24; ++i) {
            const PlannedBuilding& b = plan.buildings[i];
            EXPECT_EQ(b.slab, static_cast<int>(i / 8));
            EXPECT_EQ(b.right, i % 8 < 4);
            EXPECT_EQ(b.position.z, depths[i % 4]);
            if (b.right) {
                EXPECT_GT(b.position.x, 0.0f);
            } else {
                EXPECT_LT(b.position.x, 0.0f);
            }
            // A remainder of zero accepts any quarter turn, negative ones too, since -90 leaves
            // -0, which equals 0.
            EXPECT_EQ(std::fmod(b.angle, 90.0f), 0.0f);
        }
    }
}

TEST(LevelPlanDressing, BuildingPlacementGivesSideXHeightAndScaleButNotDepth) {
    int seen = 0;
    for (std::int32_t level = 2; level <= 12; ++level) {
        // Binding the loop to a member of the returned plan keeps the whole temporary plan alive
        // until the loop ends.
        for (const PlannedBuilding& b : smallPlan(level).buildings) {
            if (b.templateIndex != 0) continue;
            // The catalogue's x is a distance from the middle, so the left side gets it with the
            // sign turned.
            EXPECT_EQ(b.position.x, b.right ? 2.5f : -2.5f);
            EXPECT_EQ(b.position.y, 0.1f);
            EXPECT_NE(b.position.z, 7.0f);
            EXPECT_EQ(b.scale, Vec3(0.5f));
            ++seen;
        }
    }
    // Guards against a test that passes because it compared nothing. Levels 5 and 10 alone give 48
    // matches, as HIGHTCITY lists a single building.
    EXPECT_GT(seen, 10);
}

TEST(LevelPlanDressing, EmptyListsPlaceNothingAndTheRestGoesOn) {
    LevelCatalogue c = smallCatalogue();
    c.of(Theme::JAPAN).buildings.clear();
    c.of(Theme::JAPAN).trees = 0;
    const LevelPlan plan = planLevel(2, c);
    EXPECT_TRUE(plan.buildings.empty());
    EXPECT_TRUE(plan.trees.empty());
    EXPECT_EQ(plan.grass.size(), 30u);
    EXPECT_GE(plan.roadside.size(), 6u);
    // The crowd draws from seeds of its own, so lists missing from the dressing must not change
    // its size.
    EXPECT_EQ(plan.crowd.characters.size(), smallPlan(2).crowd.characters.size());
}

// --- Props -----------------------------------------------------------------------------

TEST(LevelPlanDressing, WesternBuildingsFaceTheStreetAndCarsAreSmallWithHeadings) {
    const LevelPlan plan = smallPlan(4);
    for (const PlannedBuilding& b : plan.buildings) EXPECT_EQ(b.angle, b.right ? 90.0f : -90.0f);
    ASSERT_EQ(plan.cars.size(), 4u);
    std::set<int> headings;
    // Car i lies between -11 - 10i and -4 - 10i, so two cars are at least 3 apart along z.
    const float windows[4][2] = {{-11, -4}, {-21, -14}, {-31, -24}, {-41, -34}};
    for (std::size_t i = 0; i < 4; ++i) {
        const PlannedProp& car = plan.cars[i];
        EXPECT_LT(car.templateIndex, 2);
        EXPECT_EQ(car.scale, 0.2f);
        EXPECT_LE(std::abs(car.position.x), 1.22f);
        EXPECT_EQ(car.position.y, 0.0f);
        EXPECT_GE(car.position.z, windows[i][0]);
        EXPECT_LE(car.position.z, windows[i][1]);
        ASSERT_TRUE(car.angle.has_value());
        headings.insert(static_cast<int>(std::lround(*car.angle)));
    }
    // Four equal headings would mean that one angle was drawn for all the cars instead of one for
    // each.
    EXPECT_GT(headings.size(), 1u);
    EXPECT_TRUE(plan.grass.empty());
    EXPECT_TRUE(plan.trees.empty());
    EXPECT_FALSE(plan.roadside.empty());
    for (const PlannedProp& o : plan.roadside) EXPECT_LT(o.templateIndex, 2);
}

TEST(LevelPlanDressing, JapanGrassTreesAndOneRoadsideAngle) {
    // These levels all leave 2 modulo 5, so each is a JAPAN level.
    for (std::int32_t level : {2, 7, 12, 17, 22}) {
        const LevelPlan plan = smallPlan(level);
        ASSERT_EQ(plan.grass.size(), 30u);
        for (const PlannedProp& g : plan.grass) {
            EXPECT_LT(g.templateIndex, 3);
            EXPECT_LE(std::abs(g.position.x), 1.76f);
            EXPECT_EQ(g.position.y, 0.0f);
            EXPECT_GE(g.position.z, -40.0f);
            EXPECT_LE(g.position.z, 10.0f);
            EXPECT_FALSE(g.scale || g.angle);
        }
        // The number of trees varies by level, so the loop below runs to the actual count and uses
        // the fourth window only when there is a fourth tree.
        EXPECT_TRUE(plan.trees.size() == 3u || plan.trees.size() == 4u) << plan.trees.size();
        const float windows[4][2] = {{-12, -6}, {-18, -12}, {-27, -20}, {-37, -27}};
        for (std::size_t i = 0; i < plan.trees.size(); ++i) {
            EXPECT_LT(plan.trees[i].templateIndex, 2);
            EXPECT_EQ(plan.trees[i].position.y, 0.04f);
            EXPECT_GE(plan.trees[i].position.z, windows[i][0]);
            EXPECT_LE(plan.trees[i].position.z, windows[i][1]);
            EXPECT_EQ(plan.trees[i].scale, 0.15f);
        }
        EXPECT_TRUE(plan.cars.empty());
        ASSERT_FALSE(plan.roadside.empty());
        for (const PlannedProp& o : plan.roadside) {
            ASSERT_TRUE(o.angle.has_value());
            EXPECT_EQ(std::fmod(*o.angle, 90.0f), 0.0f);
            // One angle is drawn for the whole line, unlike in the city themes, where each object
            // gets its own.
            EXPECT_EQ(o.angle, plan.roadside[0].angle);
        }
    }
}

TEST(LevelPlanDressing, CityThemesHaveFourUnturnedCarsAndAnAnglePerRoadsideObject) {
    const LevelCatalogue catalogue = smallCatalogue();
    for (std::int32_t level : {3, 5, 6, 8, 10}) {
        const LevelPlan plan = smallPlan(level);
        // The index bounds are read from the theme's own lists, because these levels cover three
        // themes with different counts.
        const ThemeCatalogue& lists = catalogue.of(plan.theme);
        ASSERT_EQ(plan.cars.size(), 4u);
        for (const PlannedProp& c : plan.cars) {
            EXPECT_LT(c.templateIndex, lists.cars);
            EXPECT_EQ(c.scale, 0.27f);
            EXPECT_LE(std::abs(c.position.x), 1.12f);
            EXPECT_FALSE(c.angle.has_value());
        }
        std::set<int> angles;
        for (const PlannedProp& o : plan.roadside) {
            EXPECT_LT(o.templateIndex, lists.roadside);
            // Angles are compared in tenths of a degree. Two different draws can round to the same
            // tenth, so the check asks only for more than half of them to be distinct.
            angles.insert(static_cast<int>(std::lround(*o.angle * 10)));
        }
        EXPECT_GT(angles.size(), plan.roadside.size() / 2) << level;
    }
}

TEST(LevelPlanDressing, RoadsideLineSpacingAndBands) {
    for (std::int32_t level = 2; level <= 60; ++level) {
        const std::vector<PlannedProp> line = smallPlan(level).roadside;
        ASSERT_GE(line.size(), 6u) << level;
        ASSERT_LE(line.size(), 9u) << level;
        // The division is on integers: 6 objects give a step of 6, 7 and 8 give 5, and 9 give 4.
        // Object i must lie within its own step, so the line ends by -40 at the latest.
        const float step = static_cast<float>(40 / static_cast<int>(line.size()));
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Vec3 p = line[i].position;
            EXPECT_LE(p.z, -static_cast<float>(i) * step) << level << " " << i;
            EXPECT_GE(p.z, -static_cast<float>(i + 1) * step) << level << " " << i;
            EXPECT_LE(std::abs(p.x), 1.12f);
            if (i > 0) {
                // The step windows alone would let neighbours almost touch at a shared edge. This
                // check demands nearly the smallest step, 4, between any two of them.
                EXPECT_GE(line[i - 1].position.z - p.z, 3.9f) << level << " " << i;
            }
        }
    }
}

// --- Diamonds --------------------------------------------------------------------------

TEST(LevelPlanDiamonds, WindowsAndSides) {
    for (std::int32_t level : {1, 2, 4, 33}) {
        const LevelPlan plan = smallPlan(level);
        ASSERT_EQ(plan.diamonds.size(), 60u);
        for (std::size_t i = 0; i < 60; ++i) {
            const Vec3 p = plan.diamonds[i];
            const float f = static_cast<float>(i);
            EXPECT_EQ(p.y, 0.15f);
            // The window is 0.9 deep and moves on 0.92 for each diamond, so windows never overlap
            // and z must rise strictly. The tolerance absorbs float rounding.
            EXPECT_GE(p.z, 47.3f + 0.92f * f - 1e-3f) << i;
            EXPECT_LE(p.z, 48.2f + 0.92f * f + 1e-3f) << i;
            const float side = p.x - kStreetCentreX;
            EXPECT_GE(std::abs(side), 0.08f - 1e-4f);
            EXPECT_LE(std::abs(side), 1.0f + 1e-4f);
            // Sides alternate, with even diamonds on the negative side of the street's centre
            // line.
            EXPECT_EQ(side < 0.0f, i % 2 == 0) << i;
            if (i > 0) {
                EXPECT_GT(p.z, plan.diamonds[i - 1].z);
            }
        }
        // 47.3 + 0.92 x 59 = 101.58, so the row runs on past the end diamond at 98.
        EXPECT_GE(plan.diamonds[59].z, 101.58f - 1e-3f);
        EXPECT_EQ(plan.endDiamond, Vec3(19.12f, 0.15f, 98.0f));
    }
}

TEST(LevelPlanDiamonds, FollowTheSkyDrawOnSeedLevel) {
    const LevelPlan plan = smallPlan(15);
    SharedRandom::reseed(15);
    // This draw stands for the sky colour and its value is dropped. Without it, every diamond
    // value below would be one step early in the sequence.
    SharedRandom::range(0, 19);
    // Depth is drawn before the sideways distance; swapping the two calls changes both values. The
    // range 0.6 to 1.5 plus 46.7 gives the first window, 47.3 to 48.2.
    const float dz = SharedRandom::range(0.6f, 1.5f);
    const float dx = SharedRandom::range(0.08f, 1.0f);
    EXPECT_EQ(plan.diamonds[0].x, 19.12f - dx);
    EXPECT_EQ(plan.diamonds[0].z, dz + 46.7f);
}

// --- Crowd -----------------------------------------------------------------------------

TEST(LevelPlanCrowd, BlockCellsAreCentredSpacedAndChained) {
    CrowdPlan crowd;
    crowd.start = Vec3(19.12f, 0.0f, 5.0f);
    EXPECT_EQ(appendCrowdBlock(crowd, 4, 4, Vec3(kStreetCentreX, 5.0f, 20.0f), 1), 16);
    ASSERT_EQ(crowd.cells.size(), 16u);
    ASSERT_EQ(crowd.characters.size(), 16u);
    // Cells are 0.3 apart around the centre: (i - 1.5) x 0.3 gives -0.45 for the first of four and
    // 0.45 for the last.
    const float offsets[] = {-0.45f, -0.15f, 0.15f, 0.45f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "cell " << i << "," << j);
            const Vec3 c = crowd.cells[static_cast<std::size_t>(i * 4 + j)];  // outer loop along x
            EXPECT_NEAR(c.x, kStreetCentreX + offsets[i], 1e-4f);
            // The centre passed in has y = 5, so this shows that a cell's height is fixed and not
            // taken from the centre.
            EXPECT_EQ(c.y, -7.0f);
            EXPECT_NEAR(c.z, 20.0f + offsets[j], 1e-4f);
        }
    }
    // Character k stands on cell k - 1; the first on the chain's start.
    EXPECT_EQ(crowd.characters[0].position, crowd.start);
    for (std::size_t k = 1; k < 16; ++k)
        EXPECT_EQ(crowd.characters[k].position, crowd.cells[k - 1]);

    // A zero or negative side must add nothing and return 0, not a negative product such as -1 x 3
    // = -3.
    for (auto size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 3}, std::pair{0, 0}})
        EXPECT_EQ(appendCrowdBlock(crowd, size.first, size.second, Vec3(0.0f), 1), 0);
    EXPECT_EQ(crowd.characters.size(), 16u);
}

TEST(LevelPlanCrowd, FormationsComeFromTheirSeedsAndMakeTheirCounts) {
    // Characters, or cubes, made by each formation type, indexed by the drawn type. The list
    // lengths 11, 6 and 9 are the upper bounds of the three draws below.
    const int rowCounts[] = {16, 16, 16, 32, 32, 32, 48, 18, 18, 18, 20};
    const int soloCounts[] = {1, 2, 3, 3, 1, 1};
    const int cubeCounts[] = {2, 2, 1, 1, 3, 1, 1, 1, 1};
    for (std::int32_t level : {1, 2, 7, 40, 99}) {
        const LevelPlan plan = smallPlan(level);
        const CrowdPlan& crowd = plan.crowd;
        // Rows take indices 0 to 21, solos 22 to 26, cubes 27 to 30, and the closing block 31. The
        // seeds below subtract 22 and 27 to count from the start of each group.
        ASSERT_EQ(crowd.formations.size(), 22u + 5u + 4u + 1u);
        int characters = 0, cubes = 0;
        for (std::size_t f = 0; f < crowd.formations.size(); ++f) {
            const CrowdFormation& form = crowd.formations[f];
            const int i = static_cast<int>(f);
            switch (form.kind) {
                case CrowdFormation::Kind::Row:
                    EXPECT_EQ(form.type, SeededRandom::generateRandomInt(level * 22 + i, 0, 11));
                    EXPECT_EQ(form.z, 7.0f + 3.0f * i);
                    characters += rowCounts[form.type];
                    break;
                case CrowdFormation::Kind::Solo:
                    EXPECT_EQ(form.type, SeededRandom::generateRandomInt(i - 22 + level * 6, 0, 6));
                    characters += soloCounts[form.type];
                    break;
                case CrowdFormation::Kind::Cubes:
                    EXPECT_EQ(form.type, SeededRandom::generateRandomInt(i - 27 + level * 5, 0, 9));
                    cubes += cubeCounts[form.type];
                    break;
                case CrowdFormation::Kind::Closing:
                    characters += 25;
                    break;
            }
        }
        EXPECT_EQ(static_cast<int>(crowd.characters.size()), characters) << level;
        EXPECT_EQ(static_cast<int>(crowd.cubes.size()), cubes) << level;
        EXPECT_EQ(crowd.characters.front().position, layout::kSpawnerPosition);
        // The closing block is centred on (0, 0); its last cell holds the template only.
        EXPECT_NEAR(crowd.cells.back().x, 0.6f, 1e-4f);
        // The closing block makes 25 characters, 5 by 5, so its last cell is (4 - 2) x 0.3 = 0.6
        // from the centre on both axes.
        EXPECT_NEAR(crowd.cells.back().z, 0.6f, 1e-4f);
    }
}

TEST(LevelPlanCrowd, Level2FiguresAreTheCopiesAfterEachSoloCopy) {
    for (std::int32_t level = 1; level <= 30; ++level) {
        const CrowdPlan& crowd = smallPlan(level).crowd;
        std::vector<int> solo;  // characters made for a solo cell
        for (std::size_t k = 0; k < crowd.characters.size(); ++k)
            if (crowd.characters[k].type == 2) solo.push_back(static_cast<int>(k));
        ASSERT_EQ(solo.size(), crowd.level2Figures.size()) << level;
        for (std::size_t e = 0; e < solo.size(); ++e) {
            const int figure = crowd.level2Figures[e];
            // A character stands on the cell before the one it was made for, so the next character
            // made is the one standing on the solo cell. It always exists, because the closing
            // block adds 25 more after the last solo.
            EXPECT_EQ(figure, solo[e] + 1);
            // The level-2 figure stands on the solo cell, beside or on the centre line.
            const float side =
                crowd.characters[static_cast<std::size_t>(figure)].position.x - kStreetCentreX;
            EXPECT_LE(std::abs(side), 1.7f + 1e-4f) << level;
        }
    }
}

TEST(LevelPlanCrowd, RandomSidesStayInTheirBands) {
    for (std::int32_t level = 1; level <= 60; ++level) {
        const LevelPlan plan = smallPlan(level);
        for (const Vec3& c : plan.crowd.cubes) {
            const float side = std::abs(c.x - kStreetCentreX);
            // A cube is on the centre line, at a fixed side of 0.93 or 1.5, or at a drawn side
            // from 1 to 2. Subtracting the centre from a stored x loses some precision, hence the
            // tolerances.
            EXPECT_TRUE(side == 0.0f || std::abs(side - 0.93f) < 1e-4f ||
                        std::abs(side - 1.5f) < 1e-4f ||
                        (side >= 1.0f - 1e-4f && side <= 2.0f + 1e-4f))
                << level << " " << side;
            EXPECT_TRUE(c.y == 0.17f || c.y == 0.16f);
        }
    }
}

TEST(LevelPlanCrowd, GameCountsAreInRangeAndLevelsDiffer) {
    int lowest = 1 << 30, highest = 0;
    for (std::int32_t level = 1; level <= 100; ++level) {
        const int n = static_cast<int>(planLevel(level).crowd.characters.size());
        // The least is 22 rows of 16, 5 solos of 1 and the closing 25: 352 + 5 + 25 = 382. The
        // most is 22 x 48 + 5 x 3 + 25 = 1096. A change to the formation counts moves both bounds.
        EXPECT_GE(n, 382) << "level " << level;
        EXPECT_LE(n, 1096) << "level " << level;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    EXPECT_LT(lowest, highest);
}

// --- The whole plan --------------------------------------------------------------------

TEST(LevelPlan, SameLevelPlansTheSameWhateverRanBefore) {
    // Puts positions and angles into one list of floats, so two plans can be compared exactly.
    // Indices and scales are not in it; a new planned field takes part only once it is added here.
    auto flatten = [](const LevelPlan& p) {
        std::vector<float> out;
        auto add = [&](Vec3 v) { out.insert(out.end(), {v.x, v.y, v.z}); };
        for (const PlannedPiece& piece : p.path) add(piece.position);
        for (const PlannedBuilding& b : p.buildings) {
            add(b.position);
            out.push_back(b.angle);
        }
        for (const auto* props : {&p.grass, &p.trees, &p.cars, &p.roadside})
            for (const PlannedProp& o : *props) {
                add(o.position);
                // A missing angle is written as -1 so that each prop adds four numbers and the
                // later entries stay in line.
                out.push_back(o.angle.value_or(-1.0f));
            }
        for (Vec3 d : p.diamonds) add(d);
        for (const CrowdCharacter& c : p.crowd.characters) add(c.position);
        for (Vec3 c : p.crowd.cubes) add(c);
        return out;
    };
    for (std::int32_t level : {2, 3, 4, 5, 6, 17}) {
        const std::vector<float> first = flatten(planLevel(level));
        // Leaves the generator at an unrelated point between the two plans. A planner step that
        // drew without reseeding first would then give other values the second time.
        SharedRandom::reseed(12345);
        SharedRandom::range(0, 7);
        EXPECT_EQ(flatten(planLevel(level)), first) << level;
    }
}

}  // namespace
}  // namespace game
