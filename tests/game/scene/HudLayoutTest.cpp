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
    const Size sizes[] = {{360, 640}, {360, 780},  {390, 844},  {400, 600},   {400, 711},
                          {400, 960}, {540, 960},  {768, 1024}, {1080, 1920}, {1080, 2400},
                          {960, 540}, {1280, 720}, {1440, 900}, {1440, 2560}, {1440, 1080}};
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

// On a screen taller or wider than the canvas the HUD keeps to the screen's edges, as far
// from them as on a screen of the canvas' shape, rather than floating in a centred box.
TEST(HudLayout, TheHudKeepsToTheScreensEdgesOnTallAndWideScreens) {
    pg::PlayerPrefs::openInMemory();
    testing_support::GameHarness harness;
    harness.frame();
    const pg::Scene& scene = harness.scene();

    enum Edge { Top, Left, Right, Bottom };
    struct Kept {
        const char* name;
        Edge edge;
        float canvasGap;  // its distance to that edge on the canvas
    };
    // The top bar, the pause button and the diamond counter in the corners, the shop at
    // the bottom of the start screen.
    const Kept kept[] = {
        {"CurrentLevelBadge", Top, 960 - (905 + 28)}, {"NextLevelBadge", Top, 960 - (905 + 28)},
        {"PauseButton", Top, 960 - (830 + 30)},       {"PauseButton", Left, 46 - 30},
        {"DiamondIcon", Right, 540 - (470 + 15)},     {"ShopBackground", Bottom, 150 - 100},
    };
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{360, 780}, Size{390, 844}, Size{1080, 2400}, Size{960, 540},
                            Size{1440, 900}, Size{540, 960}}) {
        pg::Screen::setSize(size.w, size.h);
        const float scale = pg::CanvasScaler::scale();
        for (const Kept& k : kept) {
            const pg::GameObject* obj = scene.findByName(k.name);
            ASSERT_NE(obj, nullptr) << k.name;
            const pg::ScreenRect r = pg::CanvasScaler::rectOf(*obj);
            const float gap = k.edge == Top     ? static_cast<float>(size.h) - r.max.y
                              : k.edge == Left  ? r.min.x
                              : k.edge == Right ? static_cast<float>(size.w) - r.max.x
                                                : r.min.y;
            EXPECT_NEAR(gap, k.canvasGap * scale, 0.5f)
                << k.name << " edge " << k.edge << " at " << size.w << "x" << size.h;
        }
        // The score stays in the middle of the screen's width, under the level bar.
        const pg::ScreenRect score = pg::CanvasScaler::rectOf(*scene.findByName("Score"));
        EXPECT_NEAR(score.min.x + score.max.x, static_cast<float>(size.w), 0.5f);
    }
    pg::Screen::setSize(540, 960);
}

}  // namespace
