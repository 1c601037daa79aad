/*
 * Turns the command line into an Options value and plays one session from it, either headless at a
 * chosen frame time or in a window at real time. parseOptions fills the Options, and run then
 * prints a level plan, or takes the data directory's lock, opens the stores and hands over to
 * runHeadless or runWindow. Both lend the engine an input source and a renderer, start the game,
 * and call Engine::frame before RunTracker looks at the result. A lent object must outlive its
 * use, so both paths shut the engine down and clear its pointers before those objects go.
 */
#include "app/App.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "app/Autoplay.h"
#include "app/FlagValues.h"
#include "app/FrameTime.h"
#include "app/LevelDump.h"
#include "app/PageStatus.h"
#include "app/RunTracker.h"
#include "app/Signals.h"
#include "app/SoundCues.h"
#include "game/Startup.h"
#include "game/flow/GameManager.h"
#include "game/meta/FPSCounter.h"
#include "game/meta/PauseMenu.h"
#include "game/meta/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/files/FolderLock.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"

namespace app {

// Tries the three sources in order and builds a path from the first absolute one. With
// XDG_DATA_HOME "/data" the result is "/data/pitgobbler"; with "data" and HOME "/home/u" it is
// "/home/u/.local/share/pitgobbler". Nothing on disk is touched.
std::string defaultDataDir(const DataDirSources& src) {
    // Relative values are ignored, as the base-directory rules say: a save must never land
    // wherever the program happened to be started.
    auto absolute = [](const char* v) { return v && *v == '/'; };
    if (absolute(src.xdgDataHome))
        return (std::filesystem::path(src.xdgDataHome) / "pitgobbler").string();
    std::string home;
    if (absolute(src.home))
        home = src.home;
    else if (!src.passwdHome.empty() && src.passwdHome[0] == '/')
        home = src.passwdHome;
    // The empty result travels on as Options::dataDir, where openStores takes it as the sign to
    // play on stores in memory.
    if (home.empty()) return "";
    return (std::filesystem::path(home) / ".local/share/pitgobbler").string();
}

std::string defaultDataDir() {
    DataDirSources src{std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ""};
    // The password database is asked only when HOME cannot serve, which avoids the lookup in a
    // normal login session.
    if (!(src.home && *src.home == '/')) {
        // sysconf gives -1 when the system states no size, so a buffer of 16384 bytes is the
        // starting point then.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
        passwd pw{};
        passwd* found = nullptr;
        // ERANGE means the record did not fit, so the buffer doubles and the call is repeated.
        // From 16384 bytes six doublings reach 1 MiB, where the loop gives up; found is then null
        // and the home stays unknown.
        while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE &&
               buf.size() < (1u << 20))
            buf.resize(buf.size() * 2);
        // The strings in pw point into buf, which ends with this block, so the path must be copied
        // into src here.
        if (found && found->pw_dir) src.passwdHome = found->pw_dir;
    }
    return defaultDataDir(src);
}

namespace {
// Accepted ranges of the command line's values.
constexpr double kMinFrameTime = 0.001, kMaxFrameTime = 1.0;  // seconds
constexpr long long kMostFrames = 1'000'000'000;
// Must stay within the range of int, since Options::runs is an int and the parsed value is cast to
// it.
constexpr long long kMostRuns = 1'000'000;
constexpr int kSmallestSide = 64, kLargestSide = 8192;
}  // namespace

// Works in two passes: CLI11 sorts the arguments into flags and raw text, then the code below
// checks each text and converts it. An Options member whose flag is absent keeps its default from
// the struct. A null result means the program should end with exitCode, which is 0 for help and 2
// for a bad flag.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Pit Gobbler: steer the hole, swallow the crowd, reach the finish."};
    cli.footer(
        "Exit codes: 0 done; 1 the capture was not written, or the game could not "
        "start; 2 a bad flag; 3 no window could be opened; 4 the data directory is in "
        "use by another game; 5 the display went away during play; 129, 130, 143 ended "
        "by SIGHUP, SIGINT, SIGTERM.");
    cli.add_option("--data-dir", o.dataDir, "Where saves live")->type_name("DIR");
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
    // Numbers are collected as text rather than bound to numeric members, so that the range checks
    // and their messages stay in the hands of reject below.
    std::string dtText;
    cli.add_option("--dt", dtText, "Headless frame time in seconds (default 1/60)")
        ->type_name("SECONDS");
    std::string dtJitterText, framesText, runsText, captureFrameText, pauseFrameText;
    cli.add_option("--dt-jitter", dtJitterText,
                   "Headless: draw each frame time from dt x (1 +- F), seeded (0 <= F < 1)")
        ->type_name("F");
    cli.add_flag("--show-fps", o.showFps, "Show the frame-rate readout (F3 toggles it)");
    cli.add_option("--frames", framesText, "Stop after N frames")->type_name("N");
    cli.add_option("--runs", runsText, "Headless: play K runs in a row, then stop")->type_name("K");
    cli.add_flag("--summary", o.summary, "Print one JSON line per run when the program ends");
    std::string dumpText;
    cli.add_option("--dump-level", dumpText,
                   "Print the plan of level N as JSON and exit (opens no store)")
        ->type_name("N");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in player steer (a demo mode)");
    cli.add_flag("--hold-centre", o.holdCentre,
                 "Headless: hold the pointer at the screen's centre through every run")
        ->excludes("--autoplay");
    std::string size;
    cli.add_option("--size", size, "Window size, or the headless virtual screen (default 540x960)")
        ->type_name("WxH");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    cli.add_flag("--mute", o.mute,
                 "Start with the sound off, leaving the saved choice as it is (M toggles it)");
    cli.add_option("--capture", o.capture,
                   "Headless: render offscreen and write frame --capture-frame to this PNG")
        ->type_name("FILE.png");
    cli.add_option("--capture-frame", captureFrameText, "Frame to capture (default 60)")
        ->type_name("N");
    cli.add_option("--pause-frame", pauseFrameText,
                   "Headless: open the pause panel at frame N (for captures of it)")
        ->type_name("N");
    cli.add_option("--quality", o.quality,
                   "3D image: low, high, or auto (default: auto follows the frame rate)")
        ->type_name("low|high|auto");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError in CLI11, so its handler has to come first; the
        // other way round, --help would print an error and exit with 2.
        std::cout << cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "pitgobbler: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    // Every value given is checked whole against its range; a bad one is one line naming the
    // flag and what it takes.
    auto reject = [&](const char* flag, const std::string& takes, const std::string& text) {
        std::cerr << "pitgobbler: " << flag << " takes " << takes << ", not " << shownValue(text)
                  << "\n";
        exitCode = 2;
        // The lambda yields std::nullopt itself, which converts to the function's optional result,
        // so a caller can write "return reject(...)" in one step.
        return std::nullopt;
    };
    // Tells a flag given with an empty value from one that was not given; the text alone is empty
    // in both cases.
    auto given = [&](const char* flag) { return cli.count(flag) > 0; };
    if (given("--dt")) {
        auto v = parseDecimal(dtText, kMinFrameTime, kMaxFrameTime);
        if (!v) return reject("--dt", "a frame time in seconds from 0.001 to 1", dtText);
        o.dt = *v;
    }
    if (given("--dt-jitter")) {
        // The upper limit is the largest double below 1, so 1 itself is refused. A jitter of 1
        // could shrink a frame time to dt x (1 - 1) = 0.
        auto v = parseDecimal(dtJitterText, 0.0, std::nextafter(1.0, 0.0));
        if (!v)
            return reject("--dt-jitter", "a fraction of the frame time from 0 to below 1",
                          dtJitterText);
        o.dtJitter = *v;
    }
    // Tests the value rather than the flag's presence, so "--dt-jitter 0" is accepted in a window,
    // where it changes nothing.
    if (o.dtJitter > 0.0 && !o.headless) {
        std::cerr << "pitgobbler: --dt-jitter needs --headless (the window plays real time)\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (given("--frames")) {
        // Zero is allowed and plays no frame at all; the default of -1, meaning no limit, cannot
        // be asked for by hand.
        auto v = parseWholeNumber(framesText, 0, kMostFrames);
        if (!v) return reject("--frames", "a number of frames from 0 to 1000000000", framesText);
        o.frames = *v;
    }
    if (given("--runs")) {
        auto v = parseWholeNumber(runsText, 1, kMostRuns);
        if (!v) return reject("--runs", "a number of runs from 1 to 1000000", runsText);
        o.runs = static_cast<int>(*v);
    }
    if (given("--capture-frame")) {
        auto v = parseWholeNumber(captureFrameText, 1, kMostFrames);
        if (!v)
            return reject("--capture-frame", "a frame number from 1 to 1000000000",
                          captureFrameText);
        o.captureFrame = *v;
    }
    if (given("--pause-frame")) {
        auto v = parseWholeNumber(pauseFrameText, 1, kMostFrames);
        if (!v)
            return reject("--pause-frame", "a frame number from 1 to 1000000000", pauseFrameText);
        o.pauseFrame = *v;
    }
    // An empty quality stands for "use the session's default" further on, so one given explicitly
    // as empty is turned down here.
    if (given("--quality") && o.quality != "low" && o.quality != "high" && o.quality != "auto")
        return reject("--quality", "low, high or auto", o.quality);
    if (given("--size")) {
        auto v = parseSize(size, kSmallestSide, kLargestSide);
        if (!v) return reject("--size", "WIDTHxHEIGHT, each from 64 to 8192 (e.g. 540x960)", size);
        o.width = v->width;
        o.height = v->height;
    }
    // An empty name means "no capture" to the rest of the program. Without this check an empty
    // argument, say from an unset shell variable, would run normally and write no image.
    if (given("--capture") && o.capture.empty())
        return reject("--capture", "the name of a PNG file", o.capture);
    // For the same reason an explicitly empty folder is an error: it would otherwise read as "no
    // home known" and the session would play without saving.
    if (given("--data-dir") && o.dataDir.empty())
        return reject("--data-dir", "a folder", o.dataDir);
    if (!o.capture.empty() && !o.headless) {
        std::cerr
            << "pitgobbler: --capture needs --headless (press P in the window for a screenshot)\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (cli.count("--dump-level") > 0) {
        // The parsed optional is stored directly, and its being set is also what makes run print a
        // plan instead of playing.
        o.dumpLevel = parseLevelNumber(dumpText);
        if (!o.dumpLevel)
            return reject("--dump-level", "a level number from 1 to 2147483647", dumpText);
    }
    if (cli.count("--data-dir") == 0) {
        o.dataDir = defaultDataDir();
    } else {
        std::error_code ec;
        // Makes the folder independent of the working directory and removes dot segments:
        // "saves/../b" given in /home/u becomes "/home/u/b". If the working directory cannot be
        // read, the text stays as typed.
        const auto full = std::filesystem::absolute(o.dataDir, ec);
        if (!ec) o.dataDir = full.lexically_normal().string();
    }
    exitCode = 0;
    return o;
}

namespace {

// Opens the stores in the data directory, holding its lock for the session. Returns false
// when another game holds the lock (it said so in one line); with no data directory the
// session plays on stores in memory.
bool openStores(const Options& o, pg::files::FolderLock& lock) {
    // With no directory there is no file to lock, so any number of such sessions can run side by
    // side.
    if (o.dataDir.empty()) {
        std::cerr << "pitgobbler: no home folder is known (HOME is unset or relative and the "
                     "user has none in the password database); progress will not be saved\n";
        game::openStores("");
        return true;
    }
    std::error_code ec;
    // A directory that already exists is not an error here; ec is set only when the path could not
    // be made. The game then still starts, after a warning and without a lock.
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) {
        std::cerr << "pitgobbler: cannot create the data directory " << o.dataDir << " ("
                  << ec.message() << "); progress will not be saved\n";
    } else {
        // The lock is moved into the caller's object, because it has to last beyond this function,
        // until the stores are closed again.
        lock = pg::files::FolderLock(o.dataDir, kLockFile);
        // Only Busy stops the program. A lock that is Unavailable lets the game go on, with a
        // warning unless the cause is a lack of write permission or a read-only file system.
        if (lock.state() == pg::files::FolderLock::State::Busy) {
            std::cerr << "pitgobbler: the data directory " << o.dataDir
                      << " is in use by another game; close it first, or choose another "
                         "folder with --data-dir\n";
            // Started from a menu, the player sees no terminal: tell them in a box too.
            if (!o.headless)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Pit Gobbler",
                                         "Pit Gobbler is already running.", nullptr);
            return false;
        }
        // A folder that takes no new file saves nothing either; the store says so.
        const int err = lock.error();
        if (lock.state() == pg::files::FolderLock::State::Unavailable && err != EACCES &&
            err != EROFS && err != EPERM)
            std::cerr << "pitgobbler: cannot lock the data directory " << o.dataDir << " ("
                      << std::generic_category().message(err)
                      << "); another game could use it at the same time\n";
    }
    game::openStores(o.dataDir);
    return true;
}

void startGame(const Options& o) {
    game::FPSCounter::shown = o.showFps;
    game::startGame();
}

pg::render::GLRenderer::Options rendererOptions(const Options& o, pg::render::Quality fallback) {
    pg::render::GLRenderer::Options r;
    r.quality = fallback;
    // The text has passed the check in parseOptions or is empty, so the result of parseQuality is
    // not looked at. Headless captures pass High as the fallback and the window passes Auto.
    if (!o.quality.empty()) pg::render::parseQuality(o.quality, r.quality);
    return r;
}

// Frames rendered before a capture, so that trails and particles have their history.
constexpr long long kCaptureWarmup = 90;

// Plays frames as fast as they compute, with time taken from FrameTimes instead of a clock.
// Returns 1 when a requested capture could not be set up or written and 0 otherwise; run replaces
// that code if a signal ended the session.
int runHeadless(const Options& o) {
    pg::Screen::setSize(o.width, o.height);
    pg::ScriptedInput input;
    pg::NullRenderer nullRenderer;
    // A capture renders offscreen through SDL's offscreen driver and Mesa's EGL: no display.
    std::unique_ptr<pg::render::Window> window;
    // Declared after the window it draws into, so that an early return destroys the renderer
    // first.
    std::unique_ptr<pg::render::GLRenderer> gl;
    const bool capturing = !o.capture.empty();
    if (capturing) {
        pg::render::WindowConfig cfg;
        cfg.width = o.width;
        cfg.height = o.height;
        cfg.offscreen = true;
        cfg.resizable = false;
        std::string error;
        window = pg::render::Window::create(cfg, error);
        if (!window) {
            std::cerr << "pitgobbler: cannot render offscreen for the capture: " << error << "\n";
            return 1;
        }
        try {
            gl = std::make_unique<pg::render::GLRenderer>(
                *window, rendererOptions(o, pg::render::Quality::High));
        } catch (const std::exception& e) {
            std::cerr << "pitgobbler: " << e.what() << "\n";
            return 1;
        }
    }
    pg::Engine::setInputSource(&input);
    // Frames go to the null renderer at first, and the loop switches to the GL one shortly before
    // the capture, which spares drawing frames nobody will see.
    pg::Engine::setRenderer(&nullRenderer);
    startGame(o);

    RunTracker tracker;
    // One second of game time counted in frames: 60 at the default dt, 1000 at 0.001 and 1 at 1.
    // It uses the nominal dt, so with jitter the wait is only about a second.
    const long long restartDelay = std::llround(1.0 / o.dt);
    // The tap lands on the centre line at 820/960 of the height, which on the default 540x960
    // screen is the point (270, 820).
    const pg::Vec2 tapPoint(o.width * 0.5f, o.height * (820.0f / 960.0f));
    long long frame = 0;
    Autoplay autoplay;
    FrameTimes frameTimes(o.dt, o.dtJitter);
    long long lastFrame = o.frames;
    // A capture also ends the session, at whichever limit comes first. With --capture-frame 60,
    // "--frames 200" stops at 60, while "--frames 30" stops at 30 and the capture is reported as
    // not reached.
    if (capturing) lastFrame = lastFrame < 0 ? o.captureFrame : std::min(lastFrame, o.captureFrame);
    // Two flags, because never getting to the frame and failing to write it need different
    // messages.
    bool captured = false, reachedCapture = false;
    for (; lastFrame < 0 || frame < lastFrame; ++frame) {
        if (o.autoplay) autoplay.drive(input);
        if (o.holdCentre) holdAt(input, pg::Vec2(o.width * 0.5f, o.height * 0.5f));
        // The loop counts from 0 but the flags count from 1, hence frame + 1 here and in the
        // capture tests.
        if (frame + 1 == o.pauseFrame)
            if (game::PauseMenu* menu = game::PauseMenu::instance) menu->open();
        // For --capture-frame 200 the GL renderer takes over at frame 110, giving 90 drawn frames
        // before the captured one. For the default of 60 the threshold is negative, so it draws
        // from the first frame.
        if (capturing && frame + 1 >= o.captureFrame - kCaptureWarmup)
            pg::Engine::setRenderer(gl.get());
        // The request has to be made before Engine::frame draws the picture; whether it was
        // written is asked after that call.
        if (capturing && frame + 1 == o.captureFrame)
            pg::ScreenCapture::captureScreenshot(o.capture);
        // Each run's frames start the sequence again from the frame that loads its scene, so
        // a run plays the same frames whatever runs came before it.
        if (pg::SceneManager::hasPendingLoad()) frameTimes = FrameTimes(o.dt, o.dtJitter);
        pg::Engine::frame(frameTimes.next());
        // The tracker must see the frame just played before runStarted and runEnded are consulted
        // below. Taps sent there can act in the next frame at the earliest.
        tracker.afterFrame();
        if (capturing && frame + 1 == o.captureFrame) {
            reachedCapture = true;
            captured = gl->lastCaptureWritten();
            if (captured) {
                const auto& st = gl->stats();
                std::cerr << "pitgobbler: wrote " << o.capture << " (frame " << o.captureFrame
                          << ", " << o.width << "x" << o.height << ", 3D pass " << st.drawCalls3D
                          << " draw calls, " << st.instances << " objects drawn, " << st.triangles
                          << " triangles, interface " << st.uiDrawCalls << " draw calls)\n";
            }
        }
        // Every run opens on its start screen; the first tap starts play.
        if (tracker.runStarted()) input.tap(tapPoint);
        if (tracker.runEnded()) {
            if (tracker.endedRuns() >= o.runs) {
                ++frame;
                break;
            }
            // Equality rather than "at least" keeps the tap from being repeated on the later
            // frames while the next run loads.
            if (tracker.framesSinceEnd() == restartDelay) input.tap(tapPoint);
        }
        // Signals are looked at once per frame, so the frame in progress completes and the summary
        // and shutdown below still happen.
        if (SignalWatch::received()) {
            ++frame;
            break;
        }
    }
    if (o.summary) {
        for (const auto& j : tracker.finished()) std::cout << j.dump() << "\n";
        // A run cut short by a frame limit or a signal gets its line too. One that has ended is
        // skipped here, so that it is not printed again after the finished runs.
        if (!tracker.runEnded()) {
            auto j = tracker.summary();
            if (!j.is_null()) std::cout << j.dump() << "\n";
        }
        std::cout.flush();
    }
    // The order matters: the engine stops while its input and renderer still exist, then drops its
    // pointers to these locals, and only then do the GL renderer and, last, its window go.
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
    gl.reset();
    window.reset();
    if (capturing && !captured) {
        // A failed write has said why already.
        if (!reachedCapture)
            std::cerr << "pitgobbler: the capture was not written (the run stopped before frame "
                      << o.captureFrame << ")\n";
        return 1;
    }
    return 0;
}

// Exit code when no window can be opened (no display): scripts/play then plays headless.
constexpr int kNoWindowExitCode = 3;

// The window's keys, focus and quit with a scripted pointer: the autoplay demo in a window.
class DemoInput : public pg::InputSource {
  public:
    DemoInput(pg::InputSource& window, pg::ScriptedInput& script)
        : window_(window), script_(script) {}
    // The script fills the state, pointer included, and the window's keys and focus and quit flags
    // then overwrite its own. Reversing the order would let the script wipe out a real key press.
    void poll(pg::InputState& state) override {
        pg::InputState w;
        window_.poll(w);
        script_.poll(state);
        for (int k = 0; k < static_cast<int>(pg::Key::Count); ++k) state.keyDown[k] = w.keyDown[k];
        state.quitRequested = w.quitRequested;
        state.focusLost = w.focusLost;
        state.focusGained = w.focusGained;
    }

  private:
    pg::InputSource& window_;
    pg::ScriptedInput& script_;
};

// Everything a windowed session holds. The frame driver owns it: in the browser the frames
// run after runWindow has handed them to the page.
struct WindowSession {
    // Members are built in the order they are declared, not the order listed here, and later ones
    // refer to earlier ones: windowInput needs the window, demoInput needs windowInput and script,
    // and stepInput needs one of the two inputs. Moving a declaration can leave a reference to
    // something not yet built. As the references point inside the object, it must also stay at one
    // address.
    WindowSession(const Options& o, std::unique_ptr<pg::render::Window> w,
                  std::unique_ptr<pg::render::GLRenderer> r)
        : options(o),
          window(std::move(w)),
          renderer(std::move(r)),
          windowInput(*window),
          demoInput(windowInput, script),
          stepInput(o.autoplay ? static_cast<pg::InputSource&>(demoInput) : windowInput) {}

    // One frame of the session; false when it is over.
    bool frame();
    // After the last frame: the summary, then the engine stops.
    void finish();

    void syncScreen() {
        pg::Screen::setSize(window->width(), window->height());
        pg::Screen::setDisplaySize(window->width(), window->height());
    }

    // A copy, since the caller's Options may be gone by the time a page runs the frames.
    const Options options;
    std::unique_ptr<pg::render::Window> window;
    std::unique_ptr<pg::render::GLRenderer> renderer;
    pg::audio::Audio audio;
    std::unique_ptr<SoundCues> cues;
    pg::render::WindowInput windowInput;
    pg::ScriptedInput script;
    DemoInput demoInput;
    StepInput stepInput;
    RunTracker tracker;
    PageStatus pageStatus;
    Autoplay autoplay;
    double sinceEnd = 0.0;  // demo: seconds since the run ended
    // Starts at construction, so the first frame's measured time includes opening the sound and
    // starting the game.
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    long long frames = 0;
    bool playable = false;  // a frame has played the built level
};

bool WindowSession::frame() {
    const Options& o = options;
    // Tested before counting, so "--frames 0" plays nothing. The count is of real frames; one that
    // is split into several engine steps still counts once.
    if (o.frames >= 0 && frames >= o.frames) return false;
    ++frames;
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / freq;
    last = now;
    syncScreen();
    // A slow frame plays as several engine steps, so the game keeps to real time; only
    // the last one draws.
    const FrameSplit split = splitRealFrame(dt);
    // If the split gives three steps, the first two run with no renderer and the third draws. The
    // tracker, the cues and the demo player still follow each step, so a run that starts or ends
    // in an undrawn step is noticed.
    for (int step = 0; step < split.count; ++step) {
        const bool draws = step + 1 == split.count;
        stepInput.setRepeat(step > 0);
        pg::Engine::setRenderer(draws ? renderer.get() : nullptr);
        if (o.autoplay) autoplay.drive(script);
        pg::Engine::frame(split.step);
        tracker.afterFrame();
        cues->afterFrame();
        if (o.autoplay) {
            // The demo taps to start each run and to go on a second after its end.
            const pg::Vec2 tap(pg::Screen::width() * 0.5f,
                               pg::Screen::height() * (820.0f / 960.0f));
            if (tracker.runStarted()) script.tap(tap);
            // Comparing the time before and after the step sends one tap as the second is crossed.
            // With steps of 0.25 s the tap falls where 0.75 becomes 1.0, and the next step, from
            // 1.0 to 1.25, sends none.
            const double before = sinceEnd;
            sinceEnd = tracker.runEnded() ? sinceEnd + split.step : 0.0;
            if (before < 1.0 && sinceEnd >= 1.0) script.tap(tap);
        }
    }
    // The page's measure of its start: the first frame that played the level, built.
    if (!playable && game::GameManager::in(pg::SceneManager::activeScene()) &&
        !pg::SceneManager::hasPendingLoad()) {
        playable = true;
        pg::markPage("pitgobbler:first-playable-frame");
    }
    if (pg::framesPacedByBrowser()) pageStatus.afterFrame(frames);
    // Reads the state the engine steps have already polled instead of polling again, which could
    // swallow events meant for the next frame.
    const pg::InputState& in = stepInput.polled();
    // A page has no quitting: Escape is the browser's.
    if (in.quitRequested || SignalWatch::received() ||
        (!pg::framesPacedByBrowser() && in.keyDown[static_cast<int>(pg::Key::Escape)]))
        return false;
    // Without focus the game holds still, and a run in play opens its pause panel, so
    // that coming back does not throw the player straight into the action.
    if (in.focusLost) {
        if (game::PauseMenu* menu = game::PauseMenu::instance) menu->open();
        pg::Engine::setPaused(true);
    }
    // Comes after the test for lost focus, so losing and regaining it within one frame leaves the
    // engine running. The pause panel is not closed here; that is left to the player.
    if (in.focusGained) pg::Engine::setPaused(false);
    if (in.keyDown[static_cast<int>(pg::Key::M)])
        game::Settings::setSoundOn(!game::Settings::soundOn());
    // Equal values mean disagreement: muted while sound is on, or audible while it is off.
    // Checking each frame carries over a change of the setting from anywhere, not just from the M
    // key.
    if (audio.muted() == game::Settings::soundOn()) audio.setMuted(!game::Settings::soundOn());
    if (in.keyDown[static_cast<int>(pg::Key::F)]) {
        // SDL's desktop full-screen flag includes the plain full-screen bit, so a non-zero result
        // covers both kinds.
        bool full = (SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window->handle(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // Without vertical sync a frame still takes at least 1/120 s.
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
    // With 3 ms spent, 5.33 ms remain and the cast passes 5 to SDL_Delay. In a browser the page
    // sets the pace, so there is no wait.
    if (!pg::framesPacedByBrowser() && spent < 1.0 / 120.0)
        SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - spent) * 1000.0));
    return true;
}

void WindowSession::finish() {
    if (options.summary) {
        for (const auto& j : tracker.finished()) std::cout << j.dump() << "\n";
        auto j = tracker.summary();
        if (!tracker.runEnded() && !j.is_null()) std::cout << j.dump() << "\n";
    }
    // The engine lets go of stepInput and the renderer here because both belong to this session,
    // which is freed once the frame callbacks release it.
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
}

int runWindow(const Options& o) {
    pg::markPage("pitgobbler:main");
    pg::render::WindowConfig cfg;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.fullscreen = o.fullscreen;
    std::string error;
    auto window = pg::render::Window::create(cfg, error);
    if (!window) {
        std::cerr << "pitgobbler: " << error
                  << "\npitgobbler: no window could be opened; run with --headless to play "
                     "without a display\n";
        return kNoWindowExitCode;
    }
    std::unique_ptr<pg::render::GLRenderer> renderer;
    try {
        renderer = std::make_unique<pg::render::GLRenderer>(
            *window, rendererOptions(o, pg::render::Quality::Auto));
    } catch (const std::exception& e) {
        std::cerr << "pitgobbler: " << e.what() << "\n";
        // The window did open, so this is not the "no display" code: playing headless instead is
        // not offered as the remedy.
        return 1;
    }
    pg::markPage("pitgobbler:renderer-ready");
    // Both callbacks given to runFrames share ownership, so the session outlives this function if
    // the frames do. The local window and renderer are empty from here on and must be reached
    // through the session.
    auto session = std::make_shared<WindowSession>(o, std::move(window), std::move(renderer));
    // Missing sound is not fatal; the session goes on and the later audio calls are made all the
    // same.
    if (!session->audio.open(error))
        std::cerr << "pitgobbler: no sound (" << error << "); playing silently\n";
    // --mute silences this session only; the stored choice is the player's.
    game::Settings::muteSession(o.mute);
    // Applied before the music starts, so a muted session does not let out a first moment of
    // sound.
    session->audio.setMuted(!game::Settings::soundOn());
    session->cues = std::make_unique<SoundCues>(session->audio);
    session->cues->startMusic();

    pg::Engine::setInputSource(&session->stepInput);
    pg::Engine::setRenderer(session->renderer.get());
    // The window may not have the size that was asked for, so the real one is set before startGame
    // builds anything from the screen's dimensions.
    session->syncScreen();
    startGame(o);
    pg::runFrames([session] { return session->frame(); }, [session] { session->finish(); });
    return 0;
}

}  // namespace

int run(const Options& o) {
    // Comes before the signal handlers, the lock and the stores, so a plan can be printed while
    // another game holds the data directory.
    if (o.dumpLevel) return dumpLevel(*o.dumpLevel);
    // The game's own handlers end the frame loops in order. SDL's (which it installs where a
    // signal has none) would turn a signal into a window close, exit code 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SignalWatch signals;
    // Lives until run returns, so the lock is still held while closeStores finishes and a second
    // game cannot open the stores in between.
    pg::files::FolderLock lock;
    if (!openStores(o, lock)) return kDataDirInUseExitCode;
    int rc = o.headless ? runHeadless(o) : runWindow(o);
    game::closeStores();
    // A signal overrides the session's own result: a game ended by SIGTERM reports 143 even if a
    // missed capture had already made the code 1.
    if (const int signal = SignalWatch::received()) rc = SignalWatch::exitCode(signal);
    return rc;
}

}  // namespace app
