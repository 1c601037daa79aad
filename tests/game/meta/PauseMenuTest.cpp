#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "MetaFixture.h"
#include "game/hole/SteeringController.h"
#include "game/meta/PauseMenu.h"
#include "game/meta/Settings.h"

namespace {

using game::GameManager;
using game::PauseMenu;
using game::Settings;
using meta_test::EngineRun;

// Screen pixels on the 540 x 960 headless screen (canvas units at scale 1).
constexpr pg::Vec2 kPlayTap{270, 820};
constexpr pg::Vec2 kPauseButton{46, 830};
constexpr pg::Vec2 kResume{270, 560};
constexpr pg::Vec2 kSound{270, 450};
constexpr pg::Vec2 kMotion{270, 340};
constexpr pg::Vec2 kShadeBelowCard{270, 120};

// What of a run would show a step taken while it was paused.
struct RunSnapshot {
    int score, caught;
    float sizeCounter, holeSize, ink;
    pg::Vec3 ball, hole;
    double sceneTime;
};

pg::Vec3 ballPosition(pg::Scene& scene) {
    pg::Vec3 p(0.0f);
    scene.forEachObject([&](pg::GameObject& o) {
        if (o.getComponent<game::SteeringController>()) p = o.transform().position();
    });
    return p;
}

RunSnapshot snapshot(EngineRun& run) {
    GameManager* gm = activeManager();
    const game::RunState& r = runOf(gm);
    pg::GameObject* mask = run.scene().findByName("HoleMask");
    return {r.score,
            r.swallowed,
            r.sizeCounter,
            r.holeSize,
            inkOf(gm) ? inkOf(gm)->amount : -1.0f,
            ballPosition(run.scene()),
            mask ? mask->transform().position() : pg::Vec3(0.0f),
            pg::Time::sceneTime()};
}

void expectSame(const RunSnapshot& a, const RunSnapshot& b, int line = __builtin_LINE()) {
    SCOPED_TRACE(line);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.caught, b.caught);
    EXPECT_EQ(a.sizeCounter, b.sizeCounter);
    EXPECT_EQ(a.holeSize, b.holeSize);
    EXPECT_EQ(a.ink, b.ink);
    EXPECT_EQ(a.ball, b.ball);
    EXPECT_EQ(a.hole, b.hole);
    EXPECT_EQ(a.sceneTime, b.sceneTime);
}

// Plays from the first tap: `before` frames, then the press on the pause button (a frame
// of play: its time had begun), then whatever the case does while paused.
void startAndPlay(EngineRun& run, int before) {
    run.frames(1);
    run.input.tap(kPlayTap);
    run.frames(before);
}

TEST(PauseMenu, TheButtonShowsOnlyWhileTheRunIsInPlay) {
    EngineRun run;
    run.frames(2);
    pg::GameObject* button = run.scene().findByName("PauseButton");
    pg::GameObject* panel = run.scene().findByName("PausePanel");
    ASSERT_TRUE(button && panel);
    EXPECT_FALSE(button->activeSelf()) << "start screen";
    EXPECT_FALSE(panel->activeSelf());
    run.input.tap(kPlayTap);
    run.frames(2);
    EXPECT_TRUE(button->activeSelf()) << "in play";
    run.input.tap(kPauseButton);
    run.frames(2);
    EXPECT_FALSE(button->activeSelf()) << "panel open";
    EXPECT_TRUE(panel->activeSelf());
    run.input.tap(kResume);
    run.frames(2);
    EXPECT_TRUE(button->activeSelf()) << "resumed";
    EXPECT_FALSE(panel->activeSelf());
    runOf(activeManager()).ending = true;
    run.frames(1);
    EXPECT_FALSE(button->activeSelf()) << "the end has begun";
    PauseMenu::instance->open();
    EXPECT_FALSE(PauseMenu::instance->isOpen()) << "an ending run does not pause";
}

// A paused run stands still, and resuming goes on exactly as if the pause had never
// been: the same as a twin run that played the same frames of time without one, whatever
// the player did on the panel.
TEST(PauseMenu, PauseStopsTheRunAndResumeGoesOnExactly) {
    constexpr int kBefore = 150, kPaused = 90, kAfter = 200;
    struct Case {
        const char* name;
        void (*whilePaused)(EngineRun&);
        void (*afterResumeTap)(EngineRun&);
    };
    const Case cases[] = {
        {"nothing", [](EngineRun& r) { r.frames(kPaused); },
         [](EngineRun& r) { r.frames(kAfter); }},
        {"a drag across the shade",
         [](EngineRun& r) {
             r.input.press(kShadeBelowCard);
             for (int i = 0; i < kPaused; ++i) {
                 r.input.moveTo({kShadeBelowCard.x + 2.0f * i, kShadeBelowCard.y});
                 r.frames(1);
                 EXPECT_FALSE(pg::Input::getMouseButton(0)) << "the shade keeps the press";
             }
             r.input.release();
             r.frames(1);
         },
         [](EngineRun& r) { r.frames(kAfter); }},
        {"taps on both toggles and the card",
         [](EngineRun& r) {
             for (pg::Vec2 at : {kSound, kMotion, pg::Vec2(270, 640), kSound, kMotion}) {
                 r.input.tap(at);
                 r.frames(1);
                 EXPECT_FALSE(pg::Input::getMouseButtonDown(0)) << "the panel keeps the tap";
                 r.frames(2);
             }
         },
         [](EngineRun& r) { r.frames(kAfter); }},
        {"the resume press held and dragged sideways", [](EngineRun& r) { r.frames(kPaused); },
         [](EngineRun& r) {
             for (int i = 0; i < kAfter; ++i) {
                 r.input.moveTo({kResume.x - 1.2f * i, kResume.y - 2.0f * i});
                 r.frames(1);
             }
         }},
    };
    // The twin: the same frames of time with no pause.
    RunSnapshot atPause{}, twinEnd{};
    {
        EngineRun twin;
        startAndPlay(twin, kBefore + 1);
        atPause = snapshot(twin);
        twin.frames(kAfter);
        twinEnd = snapshot(twin);
    }
    ASSERT_GT(twinEnd.score, atPause.score) << "the run scores after the pause point";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRun run;
        startAndPlay(run, kBefore);
        run.input.tap(kPauseButton);
        run.frames(1);
        ASSERT_TRUE(PauseMenu::instance && PauseMenu::instance->isOpen());
        EXPECT_EQ(snapshot(run).score, atPause.score);
        EXPECT_EQ(snapshot(run).sceneTime, atPause.sceneTime);
        // The hole's shown size and place trail the run by a frame; the first paused frame
        // lets them catch up, with no time passing.
        run.frames(1);
        const RunSnapshot paused = snapshot(run);
        EXPECT_EQ(paused.sceneTime, atPause.sceneTime);
        c.whilePaused(run);
        EXPECT_EQ(pg::Time::timeScale(), 0.0f);
        expectSame(snapshot(run), paused);
        EXPECT_TRUE(activeManager()->events().thisFrame().empty());
        run.input.press(kResume);
        run.frames(1);
        EXPECT_FALSE(PauseMenu::instance->isOpen());
        EXPECT_EQ(pg::Time::timeScale(), 1.0f);
        c.afterResumeTap(run);
        run.input.release();
        expectSame(snapshot(run), twinEnd);
    }
}

// A store in a folder of its own, opened and closed like the game's between two starts.
class StoreFolder {
  public:
    StoreFolder()
        : dir_(std::filesystem::temp_directory_path() /
               ("pg-settings-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~StoreFolder() {
        pg::PlayerPrefs::close();
        std::filesystem::remove_all(dir_);
    }
    std::string path() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

TEST(Settings, ChoicesAreStoredOnChangeAndReadAtTheNextStart) {
    StoreFolder folder;
    ASSERT_TRUE(pg::PlayerPrefs::open(folder.path()));
    EXPECT_TRUE(Settings::soundOn()) << "absent keys: sound on";
    EXPECT_FALSE(Settings::reducedMotion());
    EXPECT_FALSE(pg::PlayerPrefs::hasKey("Muted"));
    Settings::setSoundOn(false);
    Settings::setReducedMotion(true);
    EXPECT_EQ(pg::PlayerPrefs::getInt("Muted", -1), 1);
    EXPECT_EQ(pg::PlayerPrefs::getInt("ReducedMotion", -1), 1);
    pg::PlayerPrefs::close();
    ASSERT_TRUE(pg::PlayerPrefs::open(folder.path()));
    EXPECT_FALSE(Settings::soundOn());
    EXPECT_TRUE(Settings::reducedMotion());
    Settings::setSoundOn(true);
    pg::PlayerPrefs::close();
    ASSERT_TRUE(pg::PlayerPrefs::open(folder.path()));
    EXPECT_TRUE(Settings::soundOn());
    EXPECT_EQ(pg::PlayerPrefs::getInt("Muted", -1), 0);
}

TEST(Settings, TheSessionMuteLeavesTheStoredChoiceAlone) {
    struct Case {
        int stored;       // "Muted" in the store
        bool choose;      // the player then picks sound on (true) or nothing (false)
        bool soundAfter;  // sound plays in the end
        int storedAfter;
    };
    const Case cases[] = {
        {0, false, false, 0},  // --mute over a store that plays sound: silent, store kept
        {1, false, false, 1},
        {0, true, true, 0},  // the player's choice ends the session's mute
        {1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored * 10 + c.choose);
        pg::PlayerPrefs::openInMemory();
        pg::PlayerPrefs::setInt("Muted", c.stored);
        Settings::muteSession(true);
        EXPECT_FALSE(Settings::soundOn());
        if (c.choose) Settings::setSoundOn(true);
        EXPECT_EQ(Settings::soundOn(), c.soundAfter);
        EXPECT_EQ(pg::PlayerPrefs::getInt("Muted", -1), c.storedAfter);
        Settings::muteSession(false);
        pg::PlayerPrefs::close();
    }
}

TEST(Settings, ThePanelTogglesWriteTheStoreAndShowTheStoredValues) {
    EngineRun run({}, [] { pg::PlayerPrefs::setInt("ReducedMotion", 1); });
    startAndPlay(run, 10);
    run.input.tap(kPauseButton);
    run.frames(2);
    pg::UIText* sound = run.scene().findByName("SoundButtonLabel")->getComponent<pg::UIText>();
    pg::UIText* motion = run.scene().findByName("MotionButtonLabel")->getComponent<pg::UIText>();
    EXPECT_EQ(sound->text, "SOUND: ON");
    EXPECT_EQ(motion->text, "REDUCED MOTION: ON") << "read from the store at start";
    run.input.tap(kSound);
    run.frames(2);
    EXPECT_EQ(pg::PlayerPrefs::getInt("Muted", -1), 1);
    EXPECT_EQ(sound->text, "SOUND: OFF");
    run.input.tap(kMotion);
    run.frames(2);
    EXPECT_EQ(pg::PlayerPrefs::getInt("ReducedMotion", -1), 0);
    EXPECT_EQ(motion->text, "REDUCED MOTION: OFF");
    EXPECT_TRUE(PauseMenu::instance->isOpen()) << "the toggles leave the panel open";
    // A new run reads them again.
    GameManager::restart();
    run.frames(2);
    startAndPlay(run, 2);
    run.input.tap(kPauseButton);
    run.frames(2);
    EXPECT_EQ(run.scene().findByName("SoundButtonLabel")->getComponent<pg::UIText>()->text,
              "SOUND: OFF");
}

}  // namespace
