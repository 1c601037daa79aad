/*
 * Holds the tables that give each theme its ground looks, buildings and props, and boils them down
 * to the counts, placements and path pieces a level plan draws from. Data runs one way: themeKits
 * holds the source tables, makeCatalogue reads them, levelCatalogue keeps the result, and the
 * one-argument planLevel hands it to the planner. The scene builder makes its templates from the
 * same tables, so list positions matter: an index into the catalogue must name the same variant in
 * the templates. Both tables are built on first use and stay constant afterwards.
 */
#include "game/scene/LevelCatalogue.h"

#include "game/scene/LevelModels.h"
#include "game/scene/Models.h"
#include "game/scene/Tuning.h"

namespace game {

namespace lm = levelmodels;
using models::rgb;

namespace {

// `worldX`: the building's centre from the street's centre line, in world units;
// `size`: its scale in world terms.
BuildingPlacement placement(float worldX, float size) {
    // The result is in slab units, which the slab's scale of 2.2 undoes: 5.6 becomes about 2.545
    // and a size of 1 about 0.455. The 0.01 lift is not divided, so under a slab it comes to 0.022
    // in the world.
    return {pg::Vec3(worldX / kSlabScale, 0.01f, 0.0f), pg::Vec3(size / kSlabScale)};
}

// Runs once, as the initialiser of the static in levelCatalogue, so it must not call
// levelCatalogue itself: that would re-enter an initialisation still in progress.
LevelCatalogue makeCatalogue() {
    LevelCatalogue c;
    // In a path piece x is the sideways shift and y the length along the street; buildPath passes
    // these same numbers to the mesh makers, so a change here resizes the model too.
    c.begin = {0.0f, 14.0f, PathPieceType::Start};
    c.end = {0.0f, 52.0f, PathPieceType::End};
    const float blockLengths[12] = {18, 20, 22, 24, 26, 28, 19, 21, 23, 25, 27, 30};
    const PathPieceType blockTypes[5] = {PathPieceType::Straight, PathPieceType::Plat1,
                                         PathPieceType::Plat2, PathPieceType::Plat3,
                                         PathPieceType::Plat4};
    // Types repeat every five blocks while lengths do not: block 7 is 21 long and of type 7 % 5 =
    // 2, Plat2. buildPath makes one template per entry in this order, so the index ties a piece to
    // its mesh.
    for (int i = 0; i < 12; ++i) c.blocks.push_back({0.0f, blockLengths[i], blockTypes[i % 5]});
    // Turns shift the street by at most 0.45, well inside the pieces' half-width.
    c.turns = {{0.45f, 14.0f, PathPieceType::TurnRight},
               {-0.45f, 14.0f, PathPieceType::TurnLeft},
               {0.25f, 8.0f, PathPieceType::TurnRightShort},
               {-0.25f, 8.0f, PathPieceType::TurnLeftShort},
               {0.3f, 12.0f, PathPieceType::TurnRight}};

    // The list must not be empty: buildLevelContent takes its first colour for the initial sky
    // material.
    c.skyColours = {rgb(145, 209, 238), rgb(238, 201, 145), rgb(145, 175, 238), rgb(135, 226, 133),
                    rgb(147, 133, 226), rgb(191, 133, 226), rgb(226, 133, 217), rgb(226, 133, 143),
                    rgb(226, 175, 133), rgb(226, 207, 133), rgb(208, 226, 133), rgb(133, 226, 140),
                    rgb(133, 226, 193), rgb(133, 213, 126), rgb(133, 177, 226), rgb(133, 154, 226),
                    rgb(105, 170, 250), rgb(105, 105, 250), rgb(250, 140, 105)};

    // Kits and catalogue themes share one index, themeIndex. The props pointer is followed without
    // a check, so each kit needs a set, even one whose counts are 0.
    for (std::size_t t = 0; t < themeKits().size(); ++t) {
        const ThemeKit& kit = themeKits()[t];
        ThemeCatalogue& theme = c.themes[t];
        // Only the number of looks is kept; buildThemes makes the materials from the same list, in
        // the same order.
        theme.grounds = static_cast<int>(kit.grounds.size());
        for (int i = 0; i < kit.buildings; ++i) theme.buildings.push_back(kit.placement(i));
        theme.cars = kit.props->cars;
        theme.roadside = kit.props->roadside;
        theme.grassTufts = kit.props->grassTufts;
        theme.trees = kit.props->trees;
    }

    c.sideOffset = tuning::kLeftAndRightMax;
    return c;
}

}  // namespace

// The prop sets are static because the kits keep pointers to them for the rest of the program. The
// address also serves as identity: buildThemes makes templates once per distinct pointer.
const std::array<ThemeKit, kThemeCount>& themeKits() {
    // Buildings: world footprints up to about 4.2, centred 5.6 to 6 from the centre line.
    static const PropSet japanProps{.roadsideName = "ObjJapan",
                                    .roadside = lm::kJapanProps,
                                    .roadsideProp = lm::japanProp,
                                    .grassName = "GrassJapan",
                                    .grassTufts = lm::kGrassTufts,
                                    .grass = lm::grassTuft,
                                    .treeName = "TreeJapan",
                                    .trees = lm::kJapanTrees,
                                    .tree = lm::japanTree,
                                    .treeScale = 0.15f};
    // Shared by HIGHTCITY and CITY, so both get the same car and roadside templates. With carScale
    // 0.27 the template's model is scaled by 1 / (0.27 * 2.2), about 1.68, which the copy's scale
    // and the slab's cancel out.
    static const PropSet cityProps{.carName = "CarCity",
                                   .cars = lm::kCityCars,
                                   .car = lm::cityCar,
                                   .carScale = 0.27f,
                                   .roadsideName = "ObjCity",
                                   .roadside = lm::kCityProps,
                                   .roadsideProp = lm::cityProp};
    // The "TreeWestern" templates go into the roadside list; the tree count stays 0, so treeScale
    // plays no part here.
    static const PropSet westernProps{.carName = "CarWestern",
                                      .cars = lm::kWesternCars,
                                      .car = lm::westernCar,
                                      .carScale = 0.2f,
                                      .roadsideName = "TreeWestern",
                                      .roadside = lm::kWesternProps,
                                      .roadsideProp = lm::westernProp};
    static const PropSet chinaProps{.carName = "CarChina",
                                    .cars = lm::kChinaCars,
                                    .car = lm::chinaCar,
                                    .carScale = 0.27f,
                                    .roadsideName = "ObjChina",
                                    .roadside = lm::kChinaProps,
                                    .roadsideProp = lm::chinaProp};
    // Slots are filled by themeIndex, so the order of the blocks below is free. A slot left out
    // would keep a null props pointer, which makeCatalogue dereferences.
    static const std::array<ThemeKit, kThemeCount> kits = [] {
        std::array<ThemeKit, kThemeCount> k;
        // The placement lambdas capture nothing, which lets them convert to the plain function
        // pointer in ThemeKit. A look given without a pattern, such as JapanMoss, keeps the
        // default of 0.
        k[themeIndex(Theme::JAPAN)] = {
            "Japan",
            {
                {"JapanMoss", rgb(96, 150, 82)},
                {"JapanRakedGravel", rgb(208, 203, 188), 3.0f, rgb(188, 183, 168)},
                {"JapanStoneSlabs", rgb(152, 152, 146), 0.8f, rgb(132, 132, 126)},
            },
            lm::kJapanBuildings,
            lm::japanBuilding,
            [](int i) { return placement(i == 1 ? 5.6f : 5.9f, 1.0f); },
            &japanProps};
        k[themeIndex(Theme::HIGHTCITY)] = {
            "HightCity",
            {
                {"HightSlate", rgb(84, 90, 100), 1.0f, rgb(68, 73, 84)},
                {"HightMarble", rgb(230, 230, 236), 1.2f, rgb(208, 210, 220)},
                {"HightBlueTiles", rgb(122, 142, 172), 1.0f, rgb(102, 122, 152)},
            },
            lm::kHightCityBuildings,
            lm::hightCityBuilding,
            [](int i) { return placement(5.95f, i == 2 ? 1.0f : 1.02f); },
            &cityProps};
        k[themeIndex(Theme::CITY)] = {
            "City",
            {
                {"CityConcreteTiles", rgb(190, 190, 186), 1.0f, rgb(168, 168, 164)},
                {"CityRedPavers", rgb(172, 94, 74), 2.0f, rgb(150, 78, 62)},
                {"CityLawn", rgb(112, 172, 84)},
                {"CitySandstone", rgb(214, 196, 160), 1.5f, rgb(196, 178, 142)},
            },
            lm::kCityBuildings,
            lm::cityBuilding,
            [](int i) { return placement(i == 3 ? 5.6f : 5.95f, i == 1 ? 1.05f : 1.0f); },
            &cityProps};
        // Red and gold pavings: no lawn, so the theme never reads as a green suburb.
        k[themeIndex(Theme::CHINA)] = {
            "China",
            {
                {"ChinaRedPavers", rgb(170, 64, 52), 1.5f, rgb(146, 50, 42)},
                {"ChinaGreyBrick", rgb(152, 146, 140), 2.0f, rgb(170, 70, 56)},
                {"ChinaTerracotta", rgb(196, 110, 72), 1.0f, rgb(174, 92, 60)},
                {"ChinaGoldStone", rgb(214, 180, 112), 1.5f, rgb(190, 150, 84)},
            },
            lm::kChinaBuildings,
            lm::chinaBuilding,
            [](int) { return placement(5.9f, 1.0f); },
            &chinaProps};
        k[themeIndex(Theme::WESTERN)] = {
            "Western",
            {
                {"WesternSand", rgb(224, 192, 138)},
                {"WesternRedEarth", rgb(192, 112, 72), 2.5f, rgb(176, 100, 64)},
                {"WesternDust", rgb(202, 176, 140), 2.0f, rgb(186, 160, 126)},
            },
            lm::kWesternBuildings,
            lm::westernBuilding,
            [](int) { return placement(5.8f, 1.0f); },
            &westernProps};
        return k;
    }();
    return kits;
}

// The returned reference stays valid for the rest of the program, so callers may hold it without
// copying.
const LevelCatalogue& levelCatalogue() {
    static const LevelCatalogue catalogue = makeCatalogue();
    return catalogue;
}

// Does not clamp the level; storedLevel has already raised it to at least 1 on the scene's path,
// and other callers must do the same.
LevelPlan planLevel(std::int32_t level) {
    return planLevel(level, levelCatalogue());
}

}  // namespace game
