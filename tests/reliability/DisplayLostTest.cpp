// A display that goes away under a running game (an X server that quits, a session that
// ends) stops the game at once with one line and exit code 5; the store keeps every key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/reliability/GameProcess.h"

namespace reliability {
namespace {

TEST(DisplayLost, StopsTheGameWithOneLineAndTheStoreWhole) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
    WindowedGameEnv windowed(display);
    ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    TempDir tmp("display-lost");
    const fs::path data = tmp.path() / "data";
    GameProcess game({"--autoplay", "--mute", "--data-dir", data.string()}, tmp.path());
    // The demo's first tap has started a run: the game is in its frame loop.
    const bool playing = waitFor([&] { return !eventsAfter(data, 0).empty() || !game.running(); },
                                 std::chrono::seconds(120), std::chrono::milliseconds(5));
    ASSERT_TRUE(playing && game.running()) << game.stderrText();

    display.stop();
    EXPECT_EQ(game.wait(std::chrono::seconds(60)), 5) << game.stderrText();
    const std::string err = game.stderrText();
    EXPECT_NE(err.find("the display went away"), std::string::npos) << err;
    EXPECT_EQ(err.find("double free"), std::string::npos) << err;
    Db db(data / "prefs.sqlite");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace reliability
