#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/LevelDump.h"
#include "app/Autoplay.h"
#include "app/RunTracker.h"
#include "game/flow/GameManager.h"
#include "game/meta/DataDirectory.h"
#include "game/scene/SceneContext.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/prefs/PlayerPrefs.h"

namespace app {

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "pitgobbler").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/pitgobbler").string();
    return "pitgobbler-data";
}

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Pit Gobbler: steer the hole, swallow the crowd, reach the finish."};
    cli.add_option("--data-dir", o.dataDir, "Where saves live")->type_name("DIR");
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
    std::string dtText;
    cli.add_option("--dt", dtText, "Headless frame time in seconds (default 1/60)")
        ->type_name("SECONDS");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--runs", o.runs, "Headless: play K runs in a row, then stop")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--summary", o.summary, "Print one JSON line per run when the program ends");
    std::string dumpText;
    cli.add_option("--dump-level", dumpText,
                   "Build level N headless, print its layout as JSON and exit (saves untouched)")
        ->type_name("N");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in player steer (a demo mode)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "pitgobbler: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (!dtText.empty()) {
        char* end = nullptr;
        o.dt = std::strtod(dtText.c_str(), &end);
        if (end == dtText.c_str() || *end != '\0') o.dt = -1.0;
    }
    if (!std::isfinite(o.dt) || o.dt <= 0.0 || o.dt > 1.0) {
        std::cerr << "pitgobbler: --dt must be a number of seconds in (0, 1]\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (cli.count("--dump-level") > 0) {
        o.dumpLevel = parseLevelNumber(dumpText);
        if (!o.dumpLevel) {
            std::cerr << "pitgobbler: --dump-level needs a level number of 1 or more, got '"
                      << dumpText << "'\n";
            exitCode = 2;
            return std::nullopt;
        }
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    exitCode = 0;
    return o;
}

namespace {

void openStores(const Options& o) {
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec)
        std::cerr << "pitgobbler: cannot create the data directory " << o.dataDir << " ("
                  << ec.message() << "); progress will not be saved\n";
    pg::PlayerPrefs::open(o.dataDir);
    game::setDataDirectory(o.dataDir);
    pg::Analytics::configure(o.dataDir);
}

void startGame() {
    game::registerGame();
    pg::ecs::DefaultWorldInitialization::initialize("Default World");
    pg::SceneManager::loadScene("GameScene");
}

int runHeadless(const Options& o) {
    pg::Screen::setSize(540, 960);
    pg::ScriptedInput input;
    pg::NullRenderer renderer;
    pg::Engine::setInputSource(&input);
    pg::Engine::setRenderer(&renderer);
    startGame();

    RunTracker tracker;
    const long long restartDelay = std::llround(1.0 / o.dt);
    const pg::Vec2 tapPoint(270.0f, 820.0f);
    long long frame = 0;
    std::uint64_t lastManager = 0;
    Autoplay autoplay;
    for (; o.frames < 0 || frame < o.frames; ++frame) {
        if (o.autoplay) autoplay.drive(input);
        pg::Engine::frame(static_cast<float>(o.dt));
        tracker.afterFrame();
        // Every run opens on its start screen; the first tap starts play.
        if (game::GameManager::instance &&
            game::GameManager::instance->gameObject()->id() != lastManager) {
            lastManager = game::GameManager::instance->gameObject()->id();
            input.tap(tapPoint);
        }
        if (tracker.runEnded()) {
            if (tracker.endedRuns() >= o.runs) {
                ++frame;
                break;
            }
            if (tracker.framesSinceEnd() == restartDelay) input.tap(tapPoint);
        }
    }
    if (o.summary) {
        for (const auto& j : tracker.finished()) std::cout << j.dump() << "\n";
        if (!tracker.runEnded()) {
            auto j = tracker.summary();
            if (!j.is_null()) std::cout << j.dump() << "\n";
        }
        std::cout.flush();
    }
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
    return 0;
}

}  // namespace

int run(const Options& o) {
    if (o.dumpLevel) return dumpLevel(*o.dumpLevel);
    openStores(o);
    int rc = runHeadless(o);
    pg::Analytics::shutdown();
    pg::PlayerPrefs::close();
    return rc;
}

}  // namespace app
