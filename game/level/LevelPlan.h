#pragma once
// A level as plain data: what the scene builds for level N, decided before any object
// exists. `planLevel` makes every random draw of the level's construction, from the shared
// generator and in the game's fixed order (path, environment, sky and diamonds, ground
// dressing, crowd), and records the outcome; the scene's behaviours then only create and
// place what the plan says. The same level and catalogue always give the same plan.
//
// The catalogue is what the draws choose from: the number of templates of each list and
// the sizes that decide where the next piece goes. The game's own catalogue, and
// `planLevel(level)` with it, are in game/scene/LevelCatalogue.h.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/level/LevelLayout.h"
#include "game/level/PathPiece.h"
#include "game/level/Theme.h"
#include "platform/engine/Math.h"

namespace game {

// How copies of one building template are placed, in slab units: x is the distance from
// the slab's centre line (right copies +x, left copies -x), y the height of the origin;
// the row depth replaces z.
struct BuildingPlacement {
    pg::Vec3 position{0.0f};
    pg::Vec3 scale{1.0f};
};

// What one theme's draws choose from: the number of ground materials, where its
// buildings stand, and the number of prop templates of each kind on slab 1 (grass tufts
// and trees are drawn on JAPAN only). An empty list still takes its draws.
struct ThemeCatalogue {
    int grounds = 0;
    std::vector<BuildingPlacement> buildings;
    int cars = 0, roadside = 0;
    int grassTufts = 0, trees = 0;
};

struct LevelCatalogue {
    PathPiece begin, end;
    std::vector<PathPiece> blocks;  // straight blocks, drawn twice
    std::vector<PathPiece> turns;

    std::vector<pg::Color> skyColours;

    std::array<ThemeCatalogue, kThemeCount> themes;  // by themeIndex
    ThemeCatalogue& of(Theme t) { return themes[themeIndex(t)]; }
    const ThemeCatalogue& of(Theme t) const { return themes[themeIndex(t)]; }

    float grassSpreadX = 1.76f;  // JAPAN grass: sideways half-width on slab 1
    int grassCount = 30;

    // Sideways offset of the crowd's side formations from the centre line.
    float sideOffset = 1.3f;
};

// The list a path piece was drawn from.
enum class PathSlot { Begin, Block, Turn, End };

struct PlannedPiece {
    PathSlot slot = PathSlot::Begin;
    int templateIndex = 0;    // in its list; 0 for the begin and end pieces
    pg::Vec3 position{0.0f};  // local, under the path root
};

struct PlannedBuilding {
    int slab = 0;  // 0, 1, 2: slab 1, 2, 3
    bool right = true;
    int templateIndex = 0;    // in the theme's building list
    pg::Vec3 position{0.0f};  // local to the slab
    float angle = 0.0f;       // degrees about the world vertical
    pg::Vec3 scale{1.0f};     // local
};

// A prop on slab 1: JAPAN grass and trees, cars, the roadside line.
struct PlannedProp {
    int templateIndex = 0;
    pg::Vec3 position{0.0f};     // local to slab 1
    std::optional<float> scale;  // uniform local scale, when the copy takes one
    std::optional<float> angle;  // degrees about the world vertical, when the copy is turned
};

struct CrowdFormation {
    enum class Kind { Row, Solo, Cubes, Closing };
    Kind kind = Kind::Row;
    int type = 0;  // the drawn kind of row, solo group or cube group
    float z = 0.0f;
};

// One crowd character as the spawner makes it: its copy starts on `position` with the
// character type (2: made for a solo formation).
struct CrowdCharacter {
    pg::Vec3 position{0.0f};
    std::int32_t type = 1;
};

// The crowd. The spawner copies one template entity in a chain: each copy starts on the
// template's translation, and the cell computed for it is then written to the template.
// So character 0 stands on the spawner's position, character k on the cell computed for
// character k - 1, and the last cell computed holds only the template.
struct CrowdPlan {
    pg::Vec3 start = layout::kSpawnerPosition;  // where the chain starts
    std::vector<CrowdFormation> formations;     // in the order made
    std::vector<pg::Vec3> cells;                // every cell computed, in order
    std::vector<CrowdCharacter> characters;     // in creation order
    // Characters that wear the level-2 figure: the copy made right after each solo copy
    // (the one standing on the solo cell), in order.
    std::vector<int> level2Figures;
    std::vector<pg::Vec3> cubes;  // prop cubes, world positions, in the order made
};

struct LevelPlan {
    std::int32_t level = 1;
    Theme theme = Theme::CITY;
    std::optional<int> skyColourIndex;  // in the catalogue's sky colours
    std::vector<PlannedPiece> path;     // begin, block, turn, block, end; empty without lists

    // Ground dressing, levels 2 and above; level 1 keeps the scene's own ground.
    bool dressed = false;
    std::optional<int> groundMaterialIndex;  // in the theme's ground list
    bool cityStreet = true;                  // the overlays shown
    bool westernStreet = false;
    std::vector<PlannedBuilding> buildings;  // slab by slab, right row then left row
    std::vector<PlannedProp> grass, trees, cars, roadside;

    std::vector<pg::Vec3> diamonds;  // world positions, in the order made
    pg::Vec3 endDiamond{0.0f};

    CrowdPlan crowd;
};

// Plans `level` with `catalogue`. Draws from the shared generator and leaves it as the
// level's construction always has.
LevelPlan planLevel(std::int32_t level, const LevelCatalogue& catalogue);

// The crowd cells of an nx x nz block, 0.3 apart, centred on (centre.x, centre.z), outer
// loop along x, appended to `crowd` with their characters (nothing when either size is 0
// or less). Returns the number of characters added.
int appendCrowdBlock(CrowdPlan& crowd, int nx, int nz, pg::Vec3 centre, std::int32_t type);

}  // namespace game
