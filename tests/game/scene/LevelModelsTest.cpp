// Rules the level's models keep so that they read right once placed: what the street
// overlays must cover, and how far a theme's buildings and props may reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/scene/LevelCatalogue.h"
#include "game/scene/LevelModels.h"

namespace game {
namespace {

namespace lm = levelmodels;

// Asphalt of the city street; the western dirt track lies above it.
constexpr float kOverlayHeight = 0.012f;

// The city and western streets run straight over every block and turn, so nothing a piece
// paints inside the street's width may show through them: a turn's arrow poking through
// the asphalt reads as the centre line forking into a "Y" where the street goes straight.
TEST(LevelModels, StreetOverlaysCoverThePavingOfBlocksAndTurns) {
    const LevelCatalogue& c = levelCatalogue();
    auto expectCovered = [](const lm::MeshPtr& mesh) {
        for (const pg::Vec3& p : mesh->positions) {
            if (std::abs(p.x) < lm::kStreetHalfWidth) {
                EXPECT_LT(p.y, kOverlayHeight - 0.001f) << mesh->name << " at x " << p.x;
            }
        }
    };
    for (std::size_t i = 0; i < c.blocks.size(); ++i)
        expectCovered(lm::pathBlock(static_cast<int>(i), c.blocks[i].y));
    for (std::size_t i = 0; i < c.turns.size(); ++i)
        expectCovered(lm::pathTurn(static_cast<int>(i), c.turns[i].y, c.turns[i].x));
}

// A building stands turned by any right angle on its lot, so whichever of its sides faces
// the street must stay off it, with a margin for the hole's rim: in every theme, from where
// the catalogue places it and at its scale.
TEST(LevelModels, EveryThemesBuildingsStayOffTheStreetWhicheverWayTheyFace) {
    constexpr float kClearOfStreet = lm::kStreetHalfWidth + 0.4f;
    const LevelCatalogue& c = levelCatalogue();
    for (std::size_t t = 0; t < themeKits().size(); ++t) {
        const ThemeKit& kit = themeKits()[t];
        ASSERT_EQ(c.themes[t].buildings.size(), static_cast<std::size_t>(kit.buildings));
        for (int i = 0; i < kit.buildings; ++i) {
            const lm::MeshPtr mesh = kit.building(i);
            float reach = 0.0f;
            for (float v :
                 {mesh->boundsMin.x, mesh->boundsMax.x, mesh->boundsMin.z, mesh->boundsMax.z})
                reach = std::max(reach, std::abs(v));
            const BuildingPlacement& p = c.themes[t].buildings[static_cast<std::size_t>(i)];
            const float centre = p.position.x * kSlabScale, size = p.scale.x * kSlabScale;
            EXPECT_GE(centre - size * reach, kClearOfStreet) << kit.name << " building " << i;
            EXPECT_GE(mesh->boundsMin.y, -0.01f) << kit.name << " building " << i;
        }
    }
}

}  // namespace
}  // namespace game
