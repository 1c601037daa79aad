// SIGTERM, SIGINT and SIGHUP end the game in order: the frame in progress finishes, the
// summary lines of the session so far are printed (the run in progress as "unfinished"),
// the exit code is 128 + the signal, and the store keeps every key of the runs that ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"

namespace reliability {
namespace {

TEST(Signals, EndAHeadlessRunWithItsSummaryAndTheSignalsExitCode) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        TempDir tmp("signal");
        const fs::path data = tmp.path() / "data";
        GameProcess game({"--headless", "--autoplay", "--dt", "0.05", "--runs", "100", "--summary",
                          "--data-dir", data.string()},
                         tmp.path());
        // The second run has begun: the first one's end is saved, the second is in play.
        const bool secondRun = waitFor(
            [&] {
                int starts = 0;
                for (const Event& e : eventsAfter(data, 0)) starts += e.status == "start";
                return starts >= 2;
            },
            std::chrono::seconds(120), std::chrono::milliseconds(5));
        ASSERT_TRUE(secondRun) << game.stderrText();
        ASSERT_EQ(::kill(game.pid(), sig), 0);
        EXPECT_EQ(game.wait(std::chrono::seconds(60)), 128 + sig) << game.stderrText();

        const std::vector<std::string> lines = game.stdoutLines();
        ASSERT_EQ(lines.size(), 2u) << game.stderrText();
        const auto first = nlohmann::json::parse(lines[0]),
                   second = nlohmann::json::parse(lines[1]);
        EXPECT_EQ(first["result"], "level_complete");
        EXPECT_EQ(second["level"], 2);
        EXPECT_EQ(second["result"], "unfinished");

        Db db(data / "prefs.sqlite");
        EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.scalar("SELECT value FROM int_prefs WHERE key = 'CurrentLevelIndex'"), "2");
        EXPECT_EQ(db.scalar("SELECT value FROM int_prefs WHERE key = 'Score'"),
                  std::to_string(first["score"].get<int>()));
        EXPECT_EQ(endEventsAfter(data, 0), 1);
    }
}

TEST(Signals, EndTheWindowedGameWithItsSummaryAndTheSignalsExitCode) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    WindowedGameEnv windowed(display);
    TempDir tmp("signal-window");
    const fs::path data = tmp.path() / "data";
    GameProcess game({"--autoplay", "--mute", "--summary", "--data-dir", data.string()},
                     tmp.path());
    // The demo's first tap has started a run.
    const bool playing = waitFor([&] { return !eventsAfter(data, 0).empty() || !game.running(); },
                                 std::chrono::seconds(120), std::chrono::milliseconds(5));
    ASSERT_TRUE(playing && game.running()) << game.stderrText();
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.wait(std::chrono::seconds(60)), 128 + SIGTERM) << game.stderrText();
    const std::vector<std::string> lines = game.stdoutLines();
    ASSERT_EQ(lines.size(), 1u) << game.stderrText();
    EXPECT_EQ(nlohmann::json::parse(lines[0])["result"], "unfinished");
    Db db(data / "prefs.sqlite");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace reliability
