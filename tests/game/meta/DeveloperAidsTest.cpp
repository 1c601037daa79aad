/*
 * Drives the screenshot key, the render scale and the FPS readout through real engine frames and
 * checks what comes out: paths, files, stderr lines, sizes and label text. A test that needs a
 * scene builds it in a lambda given to EngineRun, then alternates key presses with `run.frames`;
 * the date naming and the frame meter are called directly with tables of cases. CaptureLog and
 * GUIRecorder stand where the engine hands work to a renderer and keep what it asked for, so they
 * are installed first and read after the frames. The data directory, the screen size, the
 * environment and `FPSCounter::shown` outlive a test, so destructors, TearDown or closing lines
 * put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "MetaFixture.h"
#include "game/meta/DataDirectory.h"
#include "game/meta/FPSCounter.h"
#include "game/meta/RegionalTime.h"
#include "game/meta/RenderScale.h"
#include "game/meta/ScreenshotManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/UI.h"
#include "platform/files/NewFile.h"

namespace {

using game::FPSCounter;
using game::RenderScale;
using game::ScreenshotManager;
using meta_test::EngineRun;

// std::tm counts years from 1900 and months from 0, so 2023 and 12 are stored as 123 and 11.
// Weekday, day of the year and the daylight flag stay 0, so a format that prints those would show
// wrong values.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The file name is the regional text with slashes and colons turned into dashes and spaces
// dropped, so date and hour run together: "12/18/2023 9:42:05 AM" gives "12-18-20239-42-05AM".
// Dots stay, as the German row shows.
TEST(ScreenshotName, FollowsTheRegionalDateAndTime) {
    struct Case {
        std::tm time;
        const char* locale;
        const char* regional;
        const char* file;
    };
    // The rows cover the edges of the 12-hour clock: 0:05:59 reads 12:05:59 AM and noon reads
    // 12:00:00 PM. English leaves month, day and hour unpadded, while German and "C.UTF-8" pad
    // them and count 24 hours.
    const Case cases[] = {
        {at(2023, 12, 18, 9, 42, 5), "en_US", "12/18/2023 9:42:05 AM",
         "Recordings/pitGobbler-12-18-20239-42-05AM.png"},
        {at(2023, 12, 18, 9, 42, 5), "en_US.UTF-8", "12/18/2023 9:42:05 AM",
         "Recordings/pitGobbler-12-18-20239-42-05AM.png"},
        {at(2024, 3, 7, 0, 5, 59), "en", "3/7/2024 12:05:59 AM",
         "Recordings/pitGobbler-3-7-202412-05-59AM.png"},
        {at(2024, 3, 7, 12, 0, 0), "en_US", "3/7/2024 12:00:00 PM",
         "Recordings/pitGobbler-3-7-202412-00-00PM.png"},
        {at(2024, 3, 7, 21, 5, 9), "de_DE.UTF-8", "07.03.2024 21:05:09",
         "Recordings/pitGobbler-07.03.202421-05-09.png"},
        {at(2024, 3, 7, 21, 5, 9), "C.UTF-8", "03/07/2024 21:05:09",
         "Recordings/pitGobbler-03-07-202421-05-09.png"},
        {at(2024, 3, 7, 21, 5, 9), "", "03/07/2024 21:05:09",
         "Recordings/pitGobbler-03-07-202421-05-09.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(game::regionalDateTime(c.time, c.locale), c.regional);
        EXPECT_EQ(ScreenshotManager::fileName(c.time, c.locale), c.file);
    }
}

// The variables are set from weakest to strongest, LANG, LC_TIME, LC_ALL, so each step must
// override a value that is still there. Setting them in another order would not show which one
// wins.
TEST(ScreenshotName, LocaleComesFromTheEnvironmentInItsUsualOrder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* v : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* cur = std::getenv(v);
        // The text is copied before unsetenv, since the pointer from getenv need not survive a
        // change to the environment. nullopt keeps "not set" apart from "set to nothing".
        saved.push_back({v, cur ? std::optional<std::string>(cur) : std::nullopt});
        unsetenv(v);
    }
    EXPECT_EQ(game::userLocaleName(), "");
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(game::userLocaleName(), "fr_FR.UTF-8");
    setenv("LC_TIME", "en_GB.UTF-8", 1);
    EXPECT_EQ(game::userLocaleName(), "en_GB.UTF-8");
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(game::userLocaleName(), "en_US.UTF-8");
    // A variable that was absent has to be removed again; setting it to an empty value would leave
    // later tests a different environment.
    for (const Saved& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}

// Records the captures the screenshot key asks for; `deliverAll` then writes them as the
// renderer does after its frame.
struct CaptureLog {
    // The handler keeps a plain pointer to this object, so the log must stay where it is and
    // outlive the frames. The tests declare it before EngineRun, which is therefore destroyed
    // first.
    CaptureLog() { pg::ScreenCapture::setHandler(&CaptureLog::record, this); }
    ~CaptureLog() { pg::ScreenCapture::setHandler(nullptr, nullptr); }
    // Accepts the request but writes nothing, so a test can change the disk between request and
    // delivery. `paths` keeps the whole history, while `waiting` holds what is still to be
    // delivered.
    static bool record(std::uint64_t id, const pg::CaptureRequest& request, void* self) {
        auto* log = static_cast<CaptureLog*>(self);
        log->paths.push_back(request.path);
        log->waiting.push_back({id, request});
        return true;
    }
    // The bytes need not be a real picture, since the tests compare the file with the same text.
    // Results come in the order of the requests, and clearing the list keeps a later call from
    // delivering them twice.
    std::vector<pg::CaptureResult> deliverAll(const std::string& content) {
        std::vector<pg::CaptureResult> results;
        const std::vector<unsigned char> png(content.begin(), content.end());
        for (const auto& [id, request] : waiting)
            results.push_back(pg::ScreenCapture::deliver(id, request, png));
        waiting.clear();
        return results;
    }
    std::vector<std::string> paths;
    std::vector<std::pair<std::uint64_t, pg::CaptureRequest>> waiting;
};

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process id and a counter keep folders apart, both between test programs running side by side
// and within one. A leftover folder of the same name is emptied first, so checks that something
// does not exist start from nothing.
struct TempDir {
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("pg-meta-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        game::setDataDirectory(path.string());
    }
    ~TempDir() {
        game::setDataDirectory("");
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
    static inline int counter = 0;
};

// `dir` and `log` come before `run`, so the engine shuts down while the folder and the handler
// still exist.
TEST(ScreenshotManager, PressingPCapturesOnceIntoRecordingsUnderTheDataDirectory) {
    TempDir dir;
    CaptureLog log;
    EngineRun run([](pg::Scene& s) { s.createObject("Aids")->addComponent<ScreenshotManager>(); });
    run.frames(2);
    EXPECT_TRUE(log.paths.empty());
    run.input.pressKey(pg::Key::P);
    run.frames(5);  // the key is down in the first of these frames only
    ASSERT_EQ(log.paths.size(), 1u);
    const std::filesystem::path shot(log.paths[0]);
    EXPECT_EQ(shot.parent_path(), dir.path / "Recordings");
    // The log writes no files, so this folder can only come from ScreenshotManager preparing it
    // before it asks for the capture.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "Recordings"));
    EXPECT_EQ(shot.filename().string().rfind("pitGobbler-", 0), 0u);
    EXPECT_EQ(shot.extension(), ".png");
    EXPECT_EQ(shot.filename().string().find_first_of(" /:"), std::string::npos);

    // The key was released in the frames between, so this is a new press and must give a second
    // request.
    run.input.pressKey(pg::Key::P);
    run.frames(1);
    EXPECT_EQ(log.paths.size(), 2u);
}

// No CaptureLog takes the request here, so even the Fine case ends without a picture and with one
// line. What sets Fine apart is that the Recordings folder gets made.
TEST(ScreenshotManager, ACaptureThatCannotBeMadeIsSkippedWithOneLine) {
    enum class Where { Fine, FolderBlocked, NoDataDirectory };
    for (const Where where : {Where::Fine, Where::FolderBlocked, Where::NoDataDirectory}) {
        SCOPED_TRACE(static_cast<int>(where));
        TempDir dir;
        const auto cwd = std::filesystem::current_path();
        // The data directory is now a regular file, and no folder can be created below a file.
        if (where == Where::FolderBlocked) {
            std::ofstream(dir.path / "file") << "x";
            game::setDataDirectory((dir.path / "file").string());
        }
        if (where == Where::NoDataDirectory) {
            // Nothing may land in the working folder instead.
            std::filesystem::current_path(dir.path);
            game::setDataDirectory("");
        }
        {
            EngineRun run(
                [](pg::Scene& s) { s.createObject("Aids")->addComponent<ScreenshotManager>(); });
            run.frames(1);
            run.input.pressKey(pg::Key::P);
            // Capturing starts after the first frame, which keeps start-up output out of the
            // count. The key is down in one of the three frames, so a message repeated per frame
            // would show as extra lines.
            testing::internal::CaptureStderr();
            run.frames(3);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find("screenshot"), std::string::npos);
            // With no data directory, `dir.path` is also the working folder, so the same check
            // catches a capture that falls back to a relative path.
            EXPECT_EQ(std::filesystem::exists(dir.path / "Recordings"), where == Where::Fine);
        }
        // Must come before `dir` goes out of scope, or the process would be left standing in a
        // deleted folder.
        std::filesystem::current_path(cwd);
    }
}

TEST(ScreenshotManager, EveryShotKeepsItsOwnFileAndAFailedOneSaysSoOnceWithANote) {
    TempDir dir;
    CaptureLog log;
    ScreenshotManager* shots = nullptr;
    EngineRun run(
        [&](pg::Scene& s) { shots = s.createObject("Aids")->addComponent<ScreenshotManager>(); });
    run.frames(1);
    // Three presses within one second: one name, three files, none replaced.
    std::vector<std::string> landed;
    for (const char* content : {"first", "second", "third"}) {
        run.input.pressKey(pg::Key::P);
        // A shot takes three steps: this frame turns the press into a request, `deliverAll` writes
        // the file, and the next frame reports the outcome. The line names the path that was
        // written, which for the second and third shot is not the one requested.
        run.frames(1);
        for (const auto& r : log.deliverAll(content)) {
            EXPECT_TRUE(r.written) << r.error;
            landed.push_back(r.path);
        }
        testing::internal::CaptureStderr();
        run.frames(1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pitgobbler: screenshot saved as " + landed.back() + "\n");
    }
    ASSERT_EQ(landed.size(), 3u);
    // The requested paths stay equal even when the file exists; the number is given on writing, 2
    // for the second file and 3 for the third. If the clock ticks over between presses the names
    // differ by themselves, so the numbers are checked just for equal paths.
    if (log.paths[0] == log.paths[2]) {  // the same second (the usual case)
        EXPECT_EQ(landed[1], pg::files::numberedName(landed[0], 2));
        EXPECT_EQ(landed[2], pg::files::numberedName(landed[0], 3));
    }
    EXPECT_EQ(readFile(landed[0]), "first");
    EXPECT_EQ(readFile(landed[1]), "second");
    EXPECT_EQ(readFile(landed[2]), "third");
    EXPECT_TRUE(shots->note().empty());

    // The folder turns into something that takes no file: one line, a note on screen for
    // a few seconds, no file.
    std::filesystem::remove_all(dir.path / "Recordings");
    run.input.pressKey(pg::Key::P);
    run.frames(1);
    // The request made the folder again, so it is removed once more and replaced by a file before
    // delivery. Blocking it earlier would test a failed request instead of a failed write.
    std::filesystem::remove_all(dir.path / "Recordings");
    std::ofstream(dir.path / "Recordings") << "x";
    // Delivery and the next frame are captured together, so a message printed in both places would
    // count as two lines.
    testing::internal::CaptureStderr();
    const auto results = log.deliverAll("lost");
    run.frames(1);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].written);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("pitgobbler: cannot write the screenshot " + log.paths.back(), 0), 0u)
        << err;
    EXPECT_EQ(shots->note(), "Screenshot not saved");
    // At 60 frames a second this covers the note's whole time; the two extra frames allow for
    // rounding and for the frame that clears it.
    run.frames(static_cast<int>(ScreenshotManager::kNoteSeconds * 60) + 2);
    EXPECT_TRUE(shots->note().empty());
}

// The products are cut, not rounded: 1366 x 0.65 is 887.9 and gives 887. In single precision 720 x
// 0.65 falls just below 468 and gives 467, while 1080 x 0.65 rounds to exactly 702, so the 467 is
// intended.
TEST(RenderScale, LowersTheRenderSizeToSixtyFivePercentTruncated) {
    struct Case {
        int w, h, rw, rh;
    };
    for (const Case c :
         {Case{1080, 2340, 702, 1521}, Case{720, 1280, 467, 832}, Case{1366, 768, 887, 499}}) {
        SCOPED_TRACE(c.w);
        const auto s = RenderScale::lowered(c.w, c.h);
        EXPECT_EQ(s.width, c.rw);
        EXPECT_EQ(s.height, c.rh);

        // Set before the scene exists, so that RenderScale finds this display when it starts.
        pg::Screen::setDisplaySize(c.w, c.h);
        {
            EngineRun run(
                [](pg::Scene& sc) { sc.createObject("Aids")->addComponent<RenderScale>(); });
            run.frames(1);
            EXPECT_EQ(pg::Screen::renderWidth(), c.rw);
            EXPECT_EQ(pg::Screen::renderHeight(), c.rh);
            EXPECT_TRUE(pg::Screen::fullScreen());
            // The screen that the camera and the pointer use is not changed.
            EXPECT_EQ(pg::Screen::width(), 540);
            EXPECT_EQ(pg::Screen::height(), 960);
        }
        // Both settings outlive the run and would otherwise reach the next case and later tests.
        pg::Screen::setDisplaySize(0, 0);
        pg::Screen::setResolution(0, 0, false);
    }
}

// The phases of a case share one meter, so a later phase also tests what the earlier one left
// behind. Six frames of 0.1 s are enough to fill a window and bring 60 down to 10; two such frames
// are not, and the figure stays at 60.
TEST(FrameRateMeter, ReadsFramesPerSecondOfRealTimeFromTheFirstFrame) {
    struct Phase {
        double seconds;  // length of each frame
        int frames;
        double reads;  // what the meter shows after them
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
    };
    const Case cases[] = {
        {"first frame", {{1.0 / 60.0, 1, 60.0}}},
        {"steady 60", {{1.0 / 60.0, 200, 60.0}}},
        {"steady 9", {{1.0 / 9.0, 1, 9.0}, {1.0 / 9.0, 30, 9.0}}},
        {"slows down", {{1.0 / 60.0, 60, 60.0}, {0.1, 6, 10.0}}},
        // Until a window fills, the figure stays as it was.
        {"holds between windows", {{1.0 / 60.0, 40, 60.0}, {0.1, 2, 60.0}}},
        // Frames of no time (the game paused) are not frames of play.
        {"paused", {{1.0 / 30.0, 20, 30.0}, {0.0, 50, 30.0}, {1.0 / 30.0, 20, 30.0}}},
    };
    for (const Case& c : cases) {
        game::FrameRateMeter meter;
        EXPECT_EQ(meter.framesPerSecond(), 0.0);
        for (const Phase& p : c.phases) {
            for (int i = 0; i < p.frames; ++i) meter.frame(p.seconds);
            // The tolerance is half a step of the one decimal that the readout prints.
            EXPECT_NEAR(meter.framesPerSecond(), p.reads, 0.05) << c.name;
        }
    }
}

// Records what the immediate-mode pass draws.
struct GUIRecorder : pg::GUIBackend {
    void beginArea(const pg::GUIRect& r, bool box) override {
        areas.push_back(r);
        boxed = box;
    }
    void endArea() override { ++closed; }
    void label(const std::string& text, const pg::Color& color) override {
        labels.push_back(text);
        colors.push_back(color);
    }
    std::vector<pg::GUIRect> areas;
    std::vector<std::string> labels;
    std::vector<pg::Color> colors;
    bool boxed = false;
    int closed = 0;
};

// Draws the interface pass after every frame, as the real renderer does.
struct GUIPassRenderer : pg::Renderer {
    void render(pg::Scene& scene) override { scene.runGUI(); }
};

// `shown` is static and survives a run, so it is reset on both sides of a test. The recorder and
// renderer are members and so outlive the EngineRun inside the test body.
struct FPSReadout : ::testing::Test {
    void SetUp() override {
        FPSCounter::shown = false;
        pg::GUI::setBackend(&rec);
    }
    void TearDown() override {
        pg::GUI::setBackend(nullptr);
        FPSCounter::shown = false;
    }
    GUIRecorder rec;
    GUIPassRenderer gui;
};

TEST_F(FPSReadout, HiddenUntilShownAndF3TogglesIt) {
    EngineRun run([](pg::Scene& s) { s.createObject("Aids")->addComponent<FPSCounter>(); });
    // Has to follow the construction of EngineRun, which installs its own renderer.
    pg::Engine::setRenderer(&gui);
    run.frames(3);
    EXPECT_TRUE(rec.labels.empty());

    run.input.pressKey(pg::Key::F3);
    run.frames(1);
    ASSERT_EQ(rec.labels.size(), 1u);
    EXPECT_EQ(rec.labels[0], "<color=white><size=18><b>FPS: 60.0</b></size></color>");
    EXPECT_EQ(rec.colors[0], pg::Color(1.0f));
    EXPECT_TRUE(rec.boxed);
    EXPECT_EQ(rec.closed, 1);

    // Two more frames pass and the count stays at 1, so the hidden readout draws nothing.
    run.input.pressKey(pg::Key::F3);
    run.frames(2);
    EXPECT_EQ(rec.labels.size(), 1u);
}

TEST_F(FPSReadout, TrueFromTheFirstFrameOfEveryRunAndOnTheFrozenStartScreen) {
    FPSCounter::shown = true;
    EngineRun run([](pg::Scene& s) { s.createObject("Aids")->addComponent<FPSCounter>(); });
    pg::Engine::setRenderer(&gui);
    // The start screen holds scaled time at 0: the readout runs on real time.
    pg::Time::setTimeScale(0.0f);
    run.frames(1, 1.0f / 30.0f);
    ASSERT_FALSE(rec.labels.empty());
    EXPECT_NE(rec.labels.back().find("FPS: 30.0"), std::string::npos) << rec.labels.back();

    // A long session, then a new scene: its first figure is that of its first frame.
    run.frames(600);
    // A meter carried over from the 600 frames would still read 60, since one frame of 1/45 s does
    // not fill a window. Reading 45 at once shows that the new scene starts a new meter.
    pg::SceneManager::loadScene("MetaTest");
    run.frames(1, 1.0f / 45.0f);
    EXPECT_NE(rec.labels.back().find("FPS: 45.0"), std::string::npos) << rec.labels.back();
    run.frames(60, 1.0f / 45.0f);
    EXPECT_NE(rec.labels.back().find("FPS: 45.0"), std::string::npos) << rec.labels.back();
}

TEST_F(FPSReadout, CoversNoneOfTheInterfaceOnTheStartScreenOrInPlay) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{540, 960}, Size{1080, 1920}, Size{720, 1280}, Size{960, 540}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        pg::Screen::setSize(size.w, size.h);
        const pg::GUIRect box = FPSCounter::box(size.w, size.h);
        EXPECT_GE(box.x, 0.0f);
        EXPECT_LE(box.x + box.width, static_cast<float>(size.w));
        EXPECT_LE(box.y + box.height, static_cast<float>(size.h));
        // The box in the widgets' coordinates: origin bottom-left, y up.
        const float bottom = static_cast<float>(size.h) - (box.y + box.height);
        const float top = static_cast<float>(size.h) - box.y;

        EngineRun run;  // the game's own scene
        auto check = [&](const char* when) {
            std::vector<pg::GameObject*> widgets;
            pg::collectWidgets(run.scene(), widgets);
            int seen = 0;
            for (pg::GameObject* w : widgets) {
                // Objects with neither image nor text draw nothing here, and a bare container
                // lying under the box is no overlap.
                if (!w->getComponent<pg::UIImage>() && !w->getComponent<pg::UIText>()) continue;
                ++seen;
                const pg::ScreenRect r = pg::CanvasScaler::rectOf(*w);
                // Two rectangles are apart when one lies wholly left, right, below or above the
                // other; touching edges count as apart.
                const bool apart = r.max.x <= box.x || r.min.x >= box.x + box.width ||
                                   r.max.y <= bottom || r.min.y >= top;
                EXPECT_TRUE(apart) << when << ": " << w->name();
            }
            // Without this the check would pass on a scene where no widget was found.
            EXPECT_GT(seen, 5) << when;
        };
        run.frames(2);
        check("start screen");
        run.input.tap(pg::Vec2(size.w * 0.5f, size.h * 0.5f));
        // Two seconds of play, so the second check looks at the interface of the run and not at
        // the first frame after the tap.
        run.frames(120);
        check("in play");
    }
    // Other tests, such as the RenderScale one, count on the 540 x 960 screen.
    pg::Screen::setSize(540, 960);
}

}  // namespace
