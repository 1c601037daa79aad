// The play screen's interface keeps clear of itself on every screen the game is played on:
// phones from 360 px wide, tablets, and landscape windows up to 1440 px wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"

namespace {

// What the HUD shows during play, each a box the player reads on its own. A number drawn
// on its badge or an icon beside its count belongs to the box it names.
const char* const kBoxes[] = {
    "CurrentLevelBadge", "LevelProgress", "NextLevelBadge", "LevelScore", "Score",      "BestScore",
    "NbDiams",           "DiamondIcon",   "BonusIcon",      "BonusGauge", "PauseButton"};

bool overlap(const pg::ScreenRect& a, const pg::ScreenRect& b) {
    // Boxes that only touch leave the player nothing hidden.
    const float slack = 0.01f;
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
           b.min.y < a.max.y - slack;
}

TEST(HudLayout, NothingOverlapsAndEverythingIsOnScreenFromPhonesToLandscapeWindows) {
    pg::PlayerPrefs::openInMemory();
    testing_support::GameHarness harness;
    harness.frame();
    const pg::Scene& scene = harness.scene();

    struct Size {
        int w, h;
    };
    const Size sizes[] = {{360, 640},  {360, 780},  {400, 600},   {400, 711},
                          {400, 960},  {540, 960},  {768, 1024},  {1080, 1920},
                          {1280, 720}, {1440, 900}, {1440, 2560}, {1440, 1080}};
    const int width = pg::Screen::width(), height = pg::Screen::height();
    for (const Size& size : sizes) {
        pg::Screen::setSize(size.w, size.h);
        std::vector<pg::ScreenRect> rects;
        for (const char* name : kBoxes) {
            const pg::GameObject* obj = scene.findByName(name);
            ASSERT_NE(obj, nullptr) << name;
            const pg::ScreenRect r = pg::CanvasScaler::rectOf(*obj);
            EXPECT_GE(r.min.x, 0.0f) << name << " at " << size.w << "x" << size.h;
            EXPECT_GE(r.min.y, 0.0f) << name << " at " << size.w << "x" << size.h;
            EXPECT_LE(r.max.x, static_cast<float>(size.w)) << name << " at " << size.w;
            EXPECT_LE(r.max.y, static_cast<float>(size.h)) << name << " at " << size.h;
            rects.push_back(r);
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j]))
                    << kBoxes[i] << " and " << kBoxes[j] << " at " << size.w << "x" << size.h;
    }
    pg::Screen::setSize(width, height);
}

}  // namespace
