#pragma once
// The game's level catalogue: the path pieces, sky colours, ground looks, building
// placements and prop counts that the level's scene content makes its templates from and
// that the level plan draws from, so the two cannot disagree.
#include <cstdint>
#include <string>
#include <vector>

#include "game/level/LevelPlan.h"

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

// Ground looks per theme: CITY and CHINA share `city`.
struct GroundLooks {
    std::vector<GroundLook> city, japan, western, hightCity;
};
const GroundLooks& groundLooks();

const LevelCatalogue& levelCatalogue();

// Level `level` as the game builds it.
LevelPlan planLevel(std::int32_t level);

}  // namespace game
