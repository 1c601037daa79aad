#pragma once
// The game's level catalogue: the path pieces, sky colours, ground looks, building
// placements and prop counts that the level's scene content makes its templates from and
// that the level plan draws from, so the two cannot disagree.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/level/LevelPlan.h"
#include "platform/engine/Render.h"

namespace game {

// Slabs (the building lots) are drawn scaled by this; their children are in slab units.
inline constexpr float kSlabScale = 2.2f;

// A ground material: base colour with an optional tile pattern.
struct GroundLook {
    std::string name;
    pg::Color color{1.0f};
    float pattern = 0.0f;
    pg::Color patternColor{0.0f};
};

using ModelMaker = std::shared_ptr<const pg::Mesh> (*)(int variant);

// Props on slab 1 of one look; several themes may stand the same set. A kind the set
// lacks has a count of 0. Names are the stems of the template names.
struct PropSet {
    std::string carName = {};
    int cars = 0;
    ModelMaker car = nullptr;
    float carScale = 1.0f;  // the scale the plan gives every car copy
    std::string roadsideName = {};
    int roadside = 0;
    ModelMaker roadsideProp = nullptr;
    std::string grassName = {};
    int grassTufts = 0;
    ModelMaker grass = nullptr;
    std::string treeName = {};
    int trees = 0;
    ModelMaker tree = nullptr;
    float treeScale = 1.0f;  // the scale the plan gives every tree copy
};

// One theme's dressing: the one place that says which ground looks, buildings and props a
// theme has. The catalogue's counts and the scene's templates are both made from it.
struct ThemeKit {
    std::string name;  // stem of its building template names
    std::vector<GroundLook> grounds;
    int buildings = 0;
    ModelMaker building = nullptr;
    BuildingPlacement (*placement)(int variant) = nullptr;
    const PropSet* props = nullptr;
};
// By themeIndex.
const std::array<ThemeKit, kThemeCount>& themeKits();

const LevelCatalogue& levelCatalogue();

// Level `level` as the game builds it.
LevelPlan planLevel(std::int32_t level);

}  // namespace game
