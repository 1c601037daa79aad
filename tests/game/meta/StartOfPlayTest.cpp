#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "MetaFixture.h"
#include "game/meta/StartOfPlay.h"
#include "game/meta/UpgradeShop.h"

namespace {

using game::GameManager;
using game::UpgradeShop;
using meta_test::EngineRun;

TEST(StartOfPlay, TheWorldHoldsStillUntilTheFirstTap) {
    EngineRun run;
    run.frames(1);
    EXPECT_EQ(pg::Time::timeScale(), 0.0f);
    const double t = pg::Time::time();
    run.frames(30);
    EXPECT_EQ(pg::Time::time(), t);
    GameManager* gm = activeManager();
    EXPECT_FALSE(runOf(gm).started);
    EXPECT_TRUE(run.scene().findByName("TapToPlay")->activeSelf());
    EXPECT_TRUE(run.scene().findByName("ShopPanel")->activeSelf());
    EXPECT_FALSE(run.scene().findByName("Joystick")->activeSelf());
}

TEST(StartOfPlay, ATapOffTheShopButtonsStartsPlay) {
    struct Case {
        pg::Vec2 at;  // screen pixels on the 540 x 960 headless screen
        bool starts;
        int diamsLeft;  // of 300 stored
    };
    const Case cases[] = {
        {{270, 820}, true, 300},   // where the headless runner taps
        {{270, 150}, true, 300},   // the shop panel between its buttons
        {{150, 150}, false, 0},    // the speed button: a purchase, play does not start
        {{390, 150}, false, 300},  // the size button: refused, play does not start either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        EngineRun run({}, [] { pg::PlayerPrefs::setInt("NbDiams", 300); });
        run.frames(1);
        run.input.tap(c.at);
        run.frames(1);
        GameManager* gm = activeManager();
        EXPECT_EQ(runOf(gm).started, c.starts);
        EXPECT_EQ(pg::Time::timeScale(), c.starts ? 1.0f : 0.0f);
        EXPECT_EQ(pg::PlayerPrefs::getInt("NbDiams", -1), c.diamsLeft);
        run.frames(2);
        EXPECT_EQ(run.scene().findByName("TapToPlay")->activeSelf(), !c.starts);
        EXPECT_EQ(run.scene().findByName("ShopPanel")->activeSelf(), !c.starts);
        EXPECT_EQ(run.scene().findByName("Joystick")->activeSelf(), c.starts);
    }
}

TEST(StartOfPlay, ShopButtonsBuyBeforeTheRunThenATapStartsIt) {
    EngineRun run({}, [] { pg::PlayerPrefs::setInt("NbDiams", 1200); });
    run.frames(1);
    run.input.tap({390, 150});
    run.frames(2);
    run.input.tap({150, 150});
    run.frames(2);
    auto* shop = run.scene().findByName("SkillManager")->getComponent<UpgradeShop>();
    EXPECT_EQ(shop->textSize->text, "102%");
    EXPECT_EQ(shop->textSpeed->text, "X1.92");
    EXPECT_EQ(activeManager()->links().diamondsText->text, "0");
    EXPECT_FALSE(runOf(activeManager()).started);
    run.input.tap({270, 600});
    run.frames(1);
    EXPECT_TRUE(runOf(activeManager()).started);
    EXPECT_EQ(pg::Time::timeScale(), 1.0f);
}

TEST(StartOfPlay, EveryRunOpensOnItsStartScreen) {
    EngineRun run;
    run.frames(1);
    run.input.tap({270, 820});
    run.frames(2);
    EXPECT_TRUE(runOf(activeManager()).started);
    activeManager()->startCoroutine(activeManager()->goGameOverPopup());
    run.frames(1);
    run.input.tap({270, 820});  // restart: the scene loads again from the next frame
    run.frames(3);
    EXPECT_FALSE(runOf(activeManager()).started);
    EXPECT_EQ(pg::Time::timeScale(), 0.0f);
    EXPECT_TRUE(run.scene().findByName("ShopPanel")->activeSelf());
}

}  // namespace

namespace {

// The headless runner taps once at the start of every run; each run must get past its
// start screen, also when the new run's objects reuse the old ones' memory. A run lasts
// 20 to 60 s of play, so three of them fit in 12000 frames at 60 fps.
TEST(StartOfPlay, TheHeadlessRunnerStartsEveryRun) {
    const std::string dir = ::testing::TempDir() + "pg-start-of-play-runs";
    std::filesystem::remove_all(dir);
    const std::string cmd = std::string(PITGOBBLER_BINARY) +
                            " --headless --summary --runs 3 --frames 12000 --data-dir " + dir;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
    std::filesystem::remove_all(dir);
    int ended = 0;
    for (std::size_t at = 0; (at = out.find("\"result\":\"", at)) != std::string::npos; ++at)
        if (out.compare(at, 20, "\"result\":\"unfinished") != 0) ++ended;
    EXPECT_EQ(ended, 3) << out;
}

}  // namespace
