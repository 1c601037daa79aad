#include "game/level/LevelPlan.h"

#include <initializer_list>

#include "game/level/SeededRandom.h"

namespace game {

namespace {

using layout::kStreetCentreX;
using pg::Vec3;

// The end piece sits 5.5 further on than the overlap rule would put it: a gap of 5, less
// the overlap, and half a unit more (the sums are made one by one in 32-bit floats).
constexpr float kEndPieceGap = 5.0f;
constexpr float kEndPieceLead = 0.5f;

// The diamond line: diamond i lies 0.8 i along the street plus a draw over a window that
// widens by 0.12 per diamond, and a draw of 0.08 to 1 to its side of the centre line.
constexpr float kDiamondStep = 0.8f;
constexpr float kDiamondWindowGrowth = 0.12f;
constexpr float kDiamondWindowFrom = 0.6f, kDiamondWindowTo = 1.5f;
constexpr float kDiamondSideFrom = 0.08f, kDiamondSideTo = 1.0f;

// Building rows of every slab, in slab units behind its origin.
constexpr float kRowDepths[4] = {-3.7f, -5.75f, -8.0f, -10.0f};
// JAPAN trees and cars: tree or car i lies in window i along the slab (slab units).
constexpr float kTreeWindows[4][2] = {
    {-6.0f, -12.0f}, {-12.0f, -18.0f}, {-20.0f, -27.0f}, {-27.0f, -37.0f}};
constexpr float kCarWindows[4][2] = {
    {-4.0f, -11.0f}, {-14.0f, -21.0f}, {-24.0f, -31.0f}, {-34.0f, -41.0f}};
constexpr float kGrassFromZ = 10.0f, kGrassToZ = -40.0f;
constexpr float kTreeHeight = 0.04f, kTreeScale = 0.15f;
constexpr float kCitySpread = 1.12f, kWesternCarSpread = 1.22f;
constexpr float kCityCarScale = 0.27f, kWesternCarScale = 0.2f;
// The roadside line spans 40 slab units with 6 to 9 objects, at least this far apart.
constexpr int kRoadsideLength = 40;
constexpr float kRoadsideGap = 3.9f;

// The crowd: 22 rows 3 apart from z = 7, five solo groups 12 apart from z = 9, four cube
// groups 12 apart from z = 7, and a closing 5 x 5 block about the world origin.
constexpr int kCrowdRows = 22, kSoloGroups = 5, kCubeGroups = 4;
constexpr float kCellSpacing = 0.3f;
constexpr float kCellHeight = -7.0f;  // the crowd movement puts them on y = 0

// A draw over a list of `size` entries: an integer draw over its indices. An empty list
// still makes the draw (none, by the generator's rule for an empty range) and yields
// nothing.
std::optional<int> drawIndex(std::size_t size) {
    const std::int32_t i = SharedRandom::range(0, static_cast<std::int32_t>(size));
    if (size == 0) return std::nullopt;
    return i;
}

void planPath(LevelPlan& plan, const LevelCatalogue& c) {
    // Too short lists are an authoring error; half a path helps no one.
    if (c.blocks.empty() || c.turns.empty()) return;
    const std::int32_t level = plan.level;
    plan.path.push_back({PathSlot::Begin, 0, Vec3(0.0f)});

    // The first block and the turn both take the first draw after reseeding with the level,
    // over lists of different lengths; the second block is the first draw of level + 50.
    SharedRandom::reseed(level);
    const int b1 = *drawIndex(c.blocks.size());
    const PathPiece& first = c.blocks[static_cast<std::size_t>(b1)];
    const Vec3 q(0.0f, 0.0f, c.begin.y - layout::kPieceOverlap);
    plan.path.push_back({PathSlot::Block, b1, q});

    SharedRandom::reseed(level);
    const int t = *drawIndex(c.turns.size());
    const PathPiece& turn = c.turns[static_cast<std::size_t>(t)];
    const Vec3 tp(q.x + first.x, q.y, q.z + first.y - layout::kPieceOverlap);
    plan.path.push_back({PathSlot::Turn, t, tp});

    SharedRandom::reseed(seedAdd(level, 50));
    const int b2 = *drawIndex(c.blocks.size());
    const PathPiece& second = c.blocks[static_cast<std::size_t>(b2)];
    const Vec3 s(tp.x + turn.x, tp.y, tp.z + turn.y - layout::kPieceOverlap);
    plan.path.push_back({PathSlot::Block, b2, s});

    float z = s.z + second.y;
    z = z + kEndPieceGap;
    z = z - layout::kPieceOverlap;
    z = z + kEndPieceLead;
    plan.path.push_back({PathSlot::End, 0, Vec3(s.x + second.x, s.y, z)});
}

void planDiamonds(LevelPlan& plan) {
    // Continues the sky draw's sequence.
    for (int i = 0; i < layout::kLineDiamonds; ++i) {
        const float f = static_cast<float>(i);
        const float dz = SharedRandom::range(f * kDiamondWindowGrowth + kDiamondWindowFrom,
                                             f * kDiamondWindowGrowth + kDiamondWindowTo);
        const float dx = SharedRandom::range(kDiamondSideFrom, kDiamondSideTo);
        const float x = (i % 2 == 0) ? kStreetCentreX - dx : kStreetCentreX + dx;
        float z = dz + f * kDiamondStep;
        z = z + layout::kDiamondLineZ;
        plan.diamonds.push_back(Vec3(x, layout::kDiamondHeight, z));
    }
    plan.endDiamond = Vec3(kStreetCentreX, layout::kDiamondHeight, layout::kEndDiamondZ);
}

bool isCityTheme(Theme t) {
    return t == Theme::HIGHTCITY || t == Theme::CITY || t == Theme::CHINA;
}

void planBuildingRows(LevelPlan& plan, const std::vector<BuildingPlacement>& list) {
    const bool western = plan.theme == Theme::WESTERN;
    // On WESTERN both rows face the street; elsewhere each building takes a right angle.
    const std::vector<float> anyRightAngle{0.0f, 90.0f, 180.0f, 270.0f};
    const std::vector<float> rightRow = western ? std::vector<float>{90.0f} : anyRightAngle;
    const std::vector<float> leftRow = western ? std::vector<float>{-90.0f} : anyRightAngle;
    for (int slab = 0; slab < 3; ++slab) {
        for (bool right : {true, false}) {
            const float side = right ? 1.0f : -1.0f;
            const std::vector<float>& angles = right ? rightRow : leftRow;
            for (float depth : kRowDepths) {
                const std::optional<int> b = drawIndex(list.size());
                const int a = *drawIndex(angles.size());
                if (!b) continue;
                const BuildingPlacement& p = list[static_cast<std::size_t>(*b)];
                plan.buildings.push_back({slab, right, *b,
                                          Vec3(side * p.position.x, p.position.y, depth),
                                          angles[static_cast<std::size_t>(a)], p.scale});
            }
        }
    }
}

void planProps(LevelPlan& plan, const LevelCatalogue& c) {
    const Theme theme = plan.theme;
    const ThemeCatalogue& kit = c.of(theme);
    const int grass = kit.grassTufts, trees = kit.trees, cars = kit.cars, roadside = kit.roadside;
    plan.cityStreet = isCityTheme(theme);
    plan.westernStreet = theme == Theme::WESTERN;
    const bool western = theme == Theme::WESTERN;

    if (theme == Theme::JAPAN) {
        for (int i = 0; i < c.grassCount; ++i) {
            const float x = SharedRandom::range(-c.grassSpreadX, c.grassSpreadX);
            const float z = SharedRandom::range(kGrassFromZ, kGrassToZ);
            const std::optional<int> g = drawIndex(static_cast<std::size_t>(grass));
            if (g) plan.grass.push_back({*g, Vec3(x, 0.0f, z), std::nullopt, std::nullopt});
        }
        const std::int32_t n = SharedRandom::range(3, 5);
        for (std::int32_t i = 0; i < n; ++i) {
            const float x = SharedRandom::range(-c.grassSpreadX, c.grassSpreadX);
            const float z = SharedRandom::range(kTreeWindows[i][0], kTreeWindows[i][1]);
            const std::optional<int> t = drawIndex(static_cast<std::size_t>(trees));
            if (t) plan.trees.push_back({*t, Vec3(x, kTreeHeight, z), kTreeScale, std::nullopt});
        }
    } else {
        const float spread = western ? kWesternCarSpread : kCitySpread;
        const float scale = western ? kWesternCarScale : kCityCarScale;
        for (int i = 0; i < 4; ++i) {
            const float x = SharedRandom::range(-spread, spread);
            const std::optional<int> car = drawIndex(static_cast<std::size_t>(cars));
            const float z = SharedRandom::range(kCarWindows[i][0], kCarWindows[i][1]);
            std::optional<float> heading;
            if (western) heading = SharedRandom::range(0.0f, 360.0f);
            if (car) plan.cars.push_back({*car, Vec3(x, 0.0f, z), scale, heading});
        }
    }

    // The roadside line: object i lies in the band from -i*step to -(i+1)*step and at
    // least the gap further along -z than the one before; step is never below 4, so every
    // band leaves room for an accepted draw. One angle of four serves the line; the city
    // themes draw a new one for each object.
    float angles[4] = {0.0f, 90.0f, 180.0f, 270.0f};
    const std::int32_t k = SharedRandom::range(0, 4);
    const std::int32_t n = SharedRandom::range(6, 10);
    const float step = static_cast<float>(kRoadsideLength / n);
    float lo = 0.0f, hi = step, prev = -50.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::optional<int> o = drawIndex(static_cast<std::size_t>(roadside));
        float z = SharedRandom::range(-lo, -hi);
        while ((-z) - prev < kRoadsideGap) z = SharedRandom::range(-lo, -hi);
        const float x = SharedRandom::range(-kCitySpread, kCitySpread);
        if (isCityTheme(theme)) angles[k] = SharedRandom::range(0.0f, 360.0f);
        if (o) plan.roadside.push_back({*o, Vec3(x, 0.0f, z), std::nullopt, angles[k]});
        lo = lo + step;
        hi = hi + step;
        prev = -z;
    }
}

void planDressing(LevelPlan& plan, const LevelCatalogue& c) {
    plan.dressed = true;
    // The material is drawn after the building list is chosen and before any building
    // draw, so a level always gets the same ground and the same buildings.
    SharedRandom::reseed(seedAdd(plan.level, plan.theme == Theme::CHINA ? 15 : 5));
    const ThemeCatalogue& kit = c.of(plan.theme);
    plan.groundMaterialIndex = drawIndex(static_cast<std::size_t>(kit.grounds));
    planBuildingRows(plan, kit.buildings);
    planProps(plan, c);
}

// --- Crowd ----------------------------------------------------------------------------

void rowFormation(CrowdPlan& crowd, int type, float z, float c, float l) {
    struct Block {
        int w, d;
        float x;
    };
    // Blocks are made in the order listed: the chain of copies depends on it.
    auto blocks = [&](std::initializer_list<Block> list) {
        for (const Block& b : list) appendCrowdBlock(crowd, b.w, b.d, Vec3(b.x, 0.0f, z), 1);
    };
    switch (type) {
        case 0:
            return blocks({{4, 4, c - l}});
        case 1:
            return blocks({{4, 4, c + l}});
        case 2:
            return blocks({{4, 4, c}});
        case 3:
            return blocks({{4, 4, c - l}, {4, 4, c + l}});
        case 4:
            return blocks({{4, 4, c - l}, {4, 4, c}});
        case 5:
            return blocks({{4, 4, c + l}, {4, 4, c}});
        case 6:
            return blocks({{4, 4, c + l}, {4, 4, c - l}, {4, 4, c}});
        case 7:
            return blocks({{6, 3, c + l}});
        case 8:
            return blocks({{6, 3, c - l}});
        case 9:
            return blocks({{6, 3, c}});
        case 10:
            return blocks({{2, 2, c - l}, {2, 2, c + l}, {4, 3, c}});
        default:
            return;
    }
}

// The random side offset of the last solo and cube kinds: a float draw and a side draw,
// both right after reseeding with level * 5 + index.
float randomSide(std::int32_t level, int index, float a, float b) {
    const std::int32_t seed = seedAdd(seedMul(level, 5), index);
    const float offset = SeededRandom::generateRandomFloat(seed, a, b);
    const int k = SeededRandom::generateRandomInt(seed, 0, 2);
    return k == 0 ? offset : -offset;
}

void soloFormation(CrowdPlan& crowd, std::int32_t level, int type, float z, int index, float c,
                   float l) {
    const int before = static_cast<int>(crowd.characters.size());
    int made = 0;
    auto one = [&](float x, float at) {
        made += appendCrowdBlock(crowd, 1, 1, Vec3(x, 0.0f, at), 2);
        crowd.level2Figures.push_back(before + made);
    };
    switch (type) {
        case 0:
            one(c, z);
            break;
        case 1:
            one(c + l, z);
            one(c - l, z);
            break;
        case 2:
            one(c, z);
            one(c - l, z);
            one(c + l, z);
            break;
        case 3:
            one(c, z + 3.0f);
            one(c - l, z);
            one(c + l, z);
            break;
        default:
            one(c + randomSide(level, index, 1.7f, 1.0f), z);
            break;
    }
}

void cubeGroup(CrowdPlan& crowd, std::int32_t level, int type, float z, int index) {
    using namespace layout;
    auto cube = [&](float x, float h, float at) { crowd.cubes.push_back(Vec3(x, h, at)); };
    switch (type) {
        case 0:
            cube(kInnerCubeRightX, kInnerRightCubeHeight, z);
            cube(kInnerCubeLeftX, kCubeHeight, z);
            break;
        case 1:
            cube(kOuterCubeRightX, kCubeHeight, z);
            cube(kOuterCubeLeftX, kCubeHeight, z);
            break;
        case 2:
            cube(kOuterCubeRightX, kCubeHeight, z);
            break;
        case 3:
            cube(kOuterCubeLeftX, kCubeHeight, z);
            break;
        case 4:
            cube(kOuterCubeRightX, kCubeHeight, z);
            cube(kOuterCubeLeftX, kCubeHeight, z);
            cube(kStreetCentreX, kCubeHeight, z + 3.0f);
            break;
        default:
            cube(kStreetCentreX + randomSide(level, index, 1.0f, 2.0f), kCubeHeight, z);
            break;
    }
}

void planCrowd(LevelPlan& plan, const LevelCatalogue& cat) {
    CrowdPlan& crowd = plan.crowd;
    const std::int32_t level = plan.level;
    const float c = kStreetCentreX, l = cat.sideOffset;
    using Kind = CrowdFormation::Kind;
    for (int r = 0; r < kCrowdRows; ++r) {
        const float z = 7.0f + 3.0f * static_cast<float>(r);
        const int type = SeededRandom::generateRandomInt(seedAdd(seedMul(level, 22), r), 0, 11);
        crowd.formations.push_back({Kind::Row, type, z});
        rowFormation(crowd, type, z, c, l);
    }
    for (int i = 0; i < kSoloGroups; ++i) {
        const float z = 12.0f * static_cast<float>(i) + 9.0f;
        const int type = SeededRandom::generateRandomInt(seedAdd(i, seedMul(level, 6)), 0, 6);
        crowd.formations.push_back({Kind::Solo, type, z});
        soloFormation(crowd, level, type, z, i, c, l);
    }
    for (int i = 0; i < kCubeGroups; ++i) {
        const float z = 12.0f * static_cast<float>(i) + 7.0f;
        const int type = SeededRandom::generateRandomInt(seedAdd(i, seedMul(level, 5)), 0, 9);
        crowd.formations.push_back({Kind::Cubes, type, z});
        cubeGroup(crowd, level, type, z, i);
    }
    crowd.formations.push_back({Kind::Closing, 0, 0.0f});
    appendCrowdBlock(crowd, 5, 5, Vec3(0.0f), 1);
}

}  // namespace

int appendCrowdBlock(CrowdPlan& crowd, int nx, int nz, Vec3 centre, std::int32_t type) {
    if (nx <= 0 || nz <= 0) return 0;
    const float halfX = (static_cast<float>(nx) * kCellSpacing - kCellSpacing) * 0.5f;
    const float halfZ = (static_cast<float>(nz) * kCellSpacing - kCellSpacing) * 0.5f;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            // The copy starts where the chain stands, then the chain moves to its cell.
            const Vec3 at = crowd.cells.empty() ? crowd.start : crowd.cells.back();
            crowd.characters.push_back({at, type});
            crowd.cells.push_back(Vec3(static_cast<float>(i) * kCellSpacing - halfX + centre.x,
                                       kCellHeight,
                                       static_cast<float>(j) * kCellSpacing - halfZ + centre.z));
        }
    }
    return nx * nz;
}

LevelPlan planLevel(std::int32_t level, const LevelCatalogue& catalogue) {
    LevelPlan plan;
    plan.level = level;
    planPath(plan, catalogue);

    // The environment's set-up reseeds with level + 10 and draws nothing; the reseed stays
    // so that the generator goes through the same states as it always has.
    SharedRandom::reseed(seedAdd(level, 10));
    plan.theme = themeForLevel(level);

    SharedRandom::reseed(level);
    plan.skyColourIndex = drawIndex(catalogue.skyColours.size());
    planDiamonds(plan);

    if (level >= 2) planDressing(plan, catalogue);

    planCrowd(plan, catalogue);
    return plan;
}

}  // namespace game
