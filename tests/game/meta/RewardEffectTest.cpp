/*
 * Checks that completing a level adds the run's diamonds to the stored "NbDiams" at once, while
 * the text counts up for a second and icons fly to the counter. CompletedLevel plays the game's
 * scene up to the point where the completion coroutine can start; LoneReward sets up a single
 * effect whose tweens move when a test steps them. To predict random flights, tests reseed
 * SharedRandom with the same seed and repeat the effect's draws in the same order. Two further
 * tests use a store on disk, one reading it through a second connection and one running the real
 * program.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "MetaFixture.h"
#include "game/level/SeededRandom.h"
#include "game/meta/RewardEffect.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"

namespace {

using game::GameManager;
using game::RewardEffect;
using game::SharedRandom;
using meta_test::EngineRun;
using pg::PlayerPrefs;

// Matches the clones and not the template, whose name lacks the suffix. Refs are returned because
// tests ask `alive()` after the icons have been destroyed.
std::vector<pg::Ref<pg::GameObject>> icons(pg::Scene& s) {
    std::vector<pg::Ref<pg::GameObject>> out;
    s.forEachObject([&](pg::GameObject& o) {
        if (o.name() == "RewardDiamond(Clone)") out.emplace_back(&o);
    });
    return out;
}

// The game's scene, past its start screen, with "NbDiams" stored as given (absent when
// negative) and `collected` diamonds in the run.
struct CompletedLevel {
    // The stored amount goes in through the seed, before the scene is built, so the game starts
    // with it. The run's diamonds are written after the tap, once play has begun.
    CompletedLevel(int stored, int collected)
        : run({}, [stored] {
              if (stored >= 0) PlayerPrefs::setInt("NbDiams", stored);
          }) {
        run.frames(1);
        run.input.tap(pg::Vec2(270, 820));
        run.frames(2);
        gm = activeManager();
        runOf(gm).runDiamonds = collected;
        reward = gm->links().completeLevelPanel->getComponentInChildren<RewardEffect>();
    }
    // The coroutine runs up to its first wait inside this call, and the tests rely on that: they
    // read the store and collect the icons with no frame in between.
    void complete() { gm->startCoroutine(gm->goLevelCompletePopup()); }
    EngineRun run;
    GameManager* gm = nullptr;
    RewardEffect* reward = nullptr;
};

TEST(RewardEffect, BanksTheRunAtOnceAndCountsUpOverOneSecond) {
    struct Case {
        int stored;  // -1: nothing stored
        int collected;
        const char* startText;
        int total;
    };
    for (const Case c : {Case{120, 7, "120", 127}, Case{-1, 5, "0", 5}, Case{40, 0, "40", 40}}) {
        SCOPED_TRACE(c.stored);
        CompletedLevel level(c.stored, c.collected);
        ASSERT_NE(level.reward, nullptr);
        level.complete();
        // Read before any frame, so the total is stored when the count-up starts, not when it
        // ends.
        EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), c.total);
        level.run.frames(1);
        EXPECT_EQ(level.gm->links().diamondsText->text, c.startText);
        // One frame plus 58 leaves the count just short of a second, and the next frame is the
        // 60th. With nothing collected the text equals the total from the start, so the "not yet"
        // check is left out.
        level.run.frames(58);
        if (c.collected > 0) {
            EXPECT_NE(level.gm->links().diamondsText->text, std::to_string(c.total));
        }
        level.run.frames(1);
        EXPECT_EQ(level.gm->links().diamondsText->text, std::to_string(c.total));
        // Repeated after the animation to show that its end does not add the diamonds again: 120
        // and 7 stay 127.
        EXPECT_EQ(runOf(level.gm).bankedDiamonds, c.total);
        EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), c.total);
    }
}

TEST(RewardEffect, TenIconsLeaveTogetherAndEachGoesWhenItsFlightEnds) {
    CompletedLevel level(0, 3);
    ASSERT_EQ(level.reward->amount, 10);
    // Reseeded directly before the call, so that the icons' draws are the first ones taken from
    // this seed.
    SharedRandom::reseed(4242);
    level.complete();
    auto flying = icons(level.run.scene());
    ASSERT_EQ(flying.size(), 10u);

    // The same draws, in the same order: x, y, first duration, second duration per icon.
    const pg::Vec3 own = level.reward->transform().position();
    SharedRandom::reseed(4242);
    std::vector<float> flight;
    for (int i = 0; i < 10; ++i) {
        // x and y have no part in the flight time but must be drawn, or the durations would
        // receive the numbers meant for the place.
        const float tx = SharedRandom::range(own.x - 150.0f, own.x + 150.0f);
        const float ty = SharedRandom::range(own.y - 150.0f, own.y + 150.0f);
        const float a = SharedRandom::range(0.3f, 0.6f);
        const float b = SharedRandom::range(0.25f, 0.5f);
        EXPECT_LE(std::abs(tx - own.x), 150.0f);
        EXPECT_LE(std::abs(ty - own.y), 150.0f);
        flight.push_back(a + b);
    }

    std::vector<int> goneAt(10, -1);
    // The longest flight is 0.6 + 0.5 = 1.1 s, or 66 frames, so 80 frames see the last icon go.
    for (int frame = 1; frame <= 80; ++frame) {
        level.run.frames(1);
        for (int i = 0; i < 10; ++i)
            if (goneAt[i] < 0 && !flying[i].alive()) goneAt[i] = frame;
    }
    int firstGone = 1000, lastGone = 0;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Durations of 0.4 and 0.31 s make 42.6 frames, so that icon must vanish in frame 42 to
        // 44. One that stays keeps -1 and fails the lower bound.
        const float due = flight[i] * 60.0f;  // in frames
        EXPECT_GE(goneAt[i], static_cast<int>(std::floor(due)));
        EXPECT_LE(goneAt[i], static_cast<int>(std::ceil(due)) + 1);
        firstGone = std::min(firstGone, goneAt[i]);
        lastGone = std::max(lastGone, goneAt[i]);
    }
    // The icons start together, so different last frames show that each is removed by its own
    // flight and not in one sweep.
    EXPECT_LT(firstGone, lastGone);
    EXPECT_TRUE(icons(level.run.scene()).empty());
}

TEST(RewardEffect, NoIconsWhenTheAmountIsZero) {
    CompletedLevel level(10, 2);
    // Changed before `complete`, which creates the icons. Banking and counting must still work
    // without them: 10 + 2 gives 12.
    level.reward->amount = 0;
    level.complete();
    EXPECT_TRUE(icons(level.run.scene()).empty());
    EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 12);
    level.run.frames(60);
    EXPECT_EQ(level.gm->links().diamondsText->text, "12");
}

// Reads a stored integer through a connection of its own, as another process would.
struct StoreReader : pg::BehaviourT<StoreReader> {
    std::string file;
    std::optional<int> seen;
    // SQLite shows a second connection committed data alone, so this sees what is on disk and not
    // what the game has pending. `seen` stays empty if a step fails. The handle is closed even
    // after a failed open, and finalizing a null statement does nothing.
    void awake() override {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM int_prefs WHERE key='NbDiams'", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                seen = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
};

TEST(RewardEffect, TheBankedDiamondsLandWithTheLevelMovingOn) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pg-reward-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // EngineRun opens an in-memory store before it calls the seed, so the seed has to close
        // that one before opening the folder.
        EngineRun run({}, [&] {
            PlayerPrefs::close();
            PlayerPrefs::open(dir.string());
            PlayerPrefs::setInt("NbDiams", 30);
            PlayerPrefs::setInt("CurrentLevelIndex", 4);
        });
        run.frames(1);
        run.input.tap(pg::Vec2(270, 820));
        run.frames(2);
        GameManager* gm = activeManager();
        runOf(gm).runDiamonds = 6;
        auto* reward = gm->links().completeLevelPanel->getComponentInChildren<RewardEffect>();
        ASSERT_NE(reward, nullptr);
        // Wakes with the panel, after the reward effect has banked the diamonds.
        auto* reader = reward->gameObject()->addComponent<StoreReader>();
        // Can be set after adding the component, because `awake` waits until the panel is shown.
        reader->file = (dir / "prefs.sqlite").string();
        gm->startCoroutine(gm->goLevelCompletePopup());
        // Nothing of the level's end had landed for another reader while the panel showed.
        ASSERT_TRUE(reader->seen.has_value());
        // The reader still finds 30 although 6 have been added, while the game's own store gives
        // 36 and the next level, 5. Committing the diamonds earlier than the level would break
        // this.
        EXPECT_EQ(*reader->seen, 30);
        EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 36);
        EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", -1), 5);
    }
    // The block above ends the run and closes the store before its folder is deleted.
    std::filesystem::remove_all(dir);
}

// A reward object set apart from the game's scene, its tweens stepped by hand.
struct LoneReward {
    // Begin, Counter and Reward have different depths, 3, 4 and 7, so a wrong source for z shows
    // in the result. Tweens left from starting the scene are killed last, so later steps move the
    // icon alone.
    LoneReward() {
        run.frames(1);
        pg::Scene& s = run.scene();
        pg::GameObject* t = s.createTemplate("RewardDiamond");
        t->addComponent<pg::UIRect>();
        parent = s.createObject("Icons");
        pg::GameObject* begin = s.createObject("Begin");
        begin->transform().setPosition(pg::Vec3(10, 20, 3));
        pg::GameObject* dest = s.createObject("Counter");
        dest->transform().setPosition(pg::Vec3(400, 800, 4));
        pg::GameObject* host = s.createObject("Reward");
        host->setActive(false);  // never shown: only animateReward runs
        host->transform().setPosition(pg::Vec3(270, 540, 7));
        reward = host->addComponent<RewardEffect>();
        reward->rewardPf = t;
        reward->parent = parent;
        reward->begin = begin;
        reward->destination = dest;
        reward->amount = 1;
        pg::Tweens::killAll();
    }
    EngineRun run{[](pg::Scene&) {}};
    pg::GameObject* parent = nullptr;
    RewardEffect* reward = nullptr;
};

TEST(RewardEffect, AnIconBurstsToDepthZeroThenFliesRightOfTheCounter) {
    LoneReward r;
    SharedRandom::reseed(77);
    r.reward->animateReward();
    auto flying = icons(r.run.scene());
    ASSERT_EQ(flying.size(), 1u);
    pg::GameObject* icon = flying[0].get();
    EXPECT_EQ(icon->transform().parent(), &r.parent->transform());
    const pg::Vec3 start = icon->transform().position();
    // The icon starts 120 to the right of Begin and 30 below it, at the same depth: (10, 20, 3)
    // becomes (130, -10, 3).
    EXPECT_FLOAT_EQ(start.x, 130.0f);
    EXPECT_FLOAT_EQ(start.y, -10.0f);
    EXPECT_FLOAT_EQ(start.z, 3.0f);

    SharedRandom::reseed(77);
    // The bounds are 150 to either side of the Reward object at (270, 540).
    const float tx = SharedRandom::range(120.0f, 420.0f);
    const float ty = SharedRandom::range(390.0f, 690.0f);
    const float a = SharedRandom::range(0.3f, 0.6f);
    const float b = SharedRandom::range(0.25f, 0.5f);
    // The steps must match the tweens' durations, which are in whole milliseconds: 0.4567 s
    // becomes 0.457 s. Unrounded values could stop just short of an end.
    const float aMs = std::round(a * 1000.0f) / 1000.0f;
    const float bMs = std::round(b * 1000.0f) / 1000.0f;

    // Back-out passes the point before settling on it.
    pg::Tweens::update(aMs * 0.75f);
    const pg::Vec3 mid = icon->transform().position();
    // Measured on y because the way there is at least 400 long, from -10 to 390 or more. On x the
    // target may lie right at the start, and the division would say nothing.
    EXPECT_GT((mid.y - start.y) / (ty - start.y), 1.0f);

    pg::Tweens::update(aMs * 0.25f);
    const pg::Vec3 first = icon->transform().position();
    EXPECT_NEAR(first.x, tx, 1e-3f);
    EXPECT_NEAR(first.y, ty, 1e-3f);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_TRUE(flying[0].alive());

    pg::Tweens::update(bMs * 0.5f);  // linear: half way
    const pg::Vec3 half = icon->transform().position();
    // 445 is the counter's x of 400 plus an offset of 45. Depth goes from 0 to the counter's 4, so
    // it is 2 half way.
    EXPECT_NEAR(half.x, (tx + 445.0f) * 0.5f, 0.5f);
    EXPECT_NEAR(half.z, 2.0f, 0.01f);

    pg::Tweens::update(bMs * 0.5f);
    EXPECT_FALSE(flying[0].alive());
}

// On a screen of another shape than the canvas' the counter keeps to the screen's corner:
// the icons fly to where it is drawn, and keep to the centred canvas on the way.
TEST(RewardEffect, IconsFlyToWhereTheCounterIsDrawnOnTallAndWideScreens) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{360, 780}, Size{960, 540}, Size{540, 960}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        LoneReward r;
        pg::Screen::setSize(size.w, size.h);
        r.reward->rewardPf->getComponent<pg::UIRect>()->anchor = pg::UIRect::Anchor::Centre;
        r.reward->destination->addComponent<pg::UIRect>()->size = pg::Vec2(30, 30);
        r.reward->destination->transform().setPosition(pg::Vec3(470, 842, 0));
        SharedRandom::reseed(5);
        r.reward->animateReward();
        auto flying = icons(r.run.scene());
        ASSERT_EQ(flying.size(), 1u);
        pg::GameObject* icon = flying[0].get();

        SharedRandom::reseed(5);
        // These results are dropped; the calls move the generator past x and y so that the next
        // two give the durations.
        SharedRandom::range(0.0f, 1.0f);
        SharedRandom::range(0.0f, 1.0f);
        const float a = std::round(SharedRandom::range(0.3f, 0.6f) * 1000.0f) / 1000.0f;
        const float b = std::round(SharedRandom::range(0.25f, 0.5f) * 1000.0f) / 1000.0f;
        pg::Tweens::update(a);
        const pg::Vec2 first(icon->transform().position());
        pg::Tweens::update(b * 0.5f);  // linear: half way to the end
        const pg::Vec2 half(icon->transform().position());
        // The icon is destroyed on arrival, so its end is worked out from the straight second leg:
        // from 300 with 400 half way, it ends at 500.
        const pg::Vec2 end = half * 2.0f - first;

        const pg::CanvasFit fit = pg::CanvasFit::current();
        const pg::ScreenRect drawn = pg::CanvasScaler::rectOf(*icon);
        const pg::Vec2 drawnHalf = fit.toScreen(half);
        EXPECT_NEAR((drawn.min.x + drawn.max.x) * 0.5f, drawnHalf.x, 0.01f);
        EXPECT_NEAR((drawn.min.y + drawn.max.y) * 0.5f, drawnHalf.y, 0.01f);

        const pg::ScreenRect counter = pg::CanvasScaler::rectOf(*r.reward->destination);
        // The offset is in canvas units and must be scaled to pixels before it is added to the
        // drawn centre of the counter.
        const pg::Vec2 target =
            (counter.min + counter.max) * 0.5f + pg::Vec2(r.reward->xOffset * fit.scale, 0.0f);
        EXPECT_NEAR(fit.toScreen(end).x, target.x, 0.05f);
        EXPECT_NEAR(fit.toScreen(end).y, target.y, 0.05f);
        pg::Screen::setSize(540, 960);
    }
}

}  // namespace

namespace {

// Collects standard output alone. Lines longer than the buffer arrive in pieces and are joined
// again; if the program cannot be started the result is empty, and the caller's JSON check fails
// on it.
std::string runGame(const std::string& args) {
    const std::string cmd = std::string(PITGOBBLER_BINARY) + " " + args;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// pclose in `runGame` waits for the program to end, so the store is opened here after the game has
// let go of it. A missing key reads as 0.
int storedDiams(const std::string& dir) {
    pg::PlayerPrefs::open(dir);
    const int n = pg::PlayerPrefs::getInt("NbDiams", 0);
    pg::PlayerPrefs::close();
    return n;
}

// The whole road in the real program: a headless run that completes its level adds the
// run's "diamonds" to the banked "NbDiams".
TEST(RewardEffect, AHeadlessCompletedLevelBanksItsDiamonds) {
    // Unique per process: suites of several checkouts may run at the same time.
    const std::string dir =
        ::testing::TempDir() + "pg-reward-banking-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    pg::PlayerPrefs::open(dir);
    pg::PlayerPrefs::setInt("NbDiams", 50);
    pg::PlayerPrefs::close();

    const std::string out =
        runGame("--headless --autoplay --summary --runs 1 --frames 20000 --data-dir " + dir);
    // Parses the first line, or the whole text if there is no line break. The last argument makes
    // bad input give a discarded value instead of an exception, so the output can be printed.
    const auto j = nlohmann::json::parse(out.substr(0, out.find('\n')), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    // GTEST_SKIP leaves the test at once, so the folder has to be removed before it.
    if (j.value("result", "") != "level_complete") {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no scripted run completes a level in this build yet: " << out;
    }
    EXPECT_EQ(storedDiams(dir), 50 + j.at("diamonds").get<int>());
    std::filesystem::remove_all(dir);
}

}  // namespace
