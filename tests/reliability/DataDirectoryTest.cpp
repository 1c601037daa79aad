// Files the game cannot have: a data directory that is missing, cannot be made or is
// read-only, a missing font, a screenshot folder that cannot be made. Each gives one clear
// message and the game goes on.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Scene.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"
#include "tests/reliability/GameProcess.h"

using namespace reliability;

namespace {

// The default of 200 frames at 0.05 s gives 10 s of game time.
std::vector<std::string> playArgs(const fs::path& data, const char* frames = "200") {
    return {"--headless", "--dt",      "0.05",       "--frames",
            frames,       "--summary", "--data-dir", data.string()};
}

// Root reads and writes whatever the permissions say; the read-only case plays as nobody.
std::optional<uid_t> unprivilegedUser() {
    // Gives no value when the test is not run by root, as permissions then bind the current user
    // anyway. Root on a system without "nobody" gives none either, so the caller has to tell the
    // two apart.
    if (::geteuid() != 0) return std::nullopt;
    if (const passwd* pw = ::getpwnam("nobody")) return pw->pw_uid;
    return std::nullopt;
}

}  // namespace

TEST(DataDirectory, AMissingOneIsMadeAndOneThatCannotBeMadeGivesAMessage) {
    TempDir dir("datadir");
    {
        // Three levels are missing at once, so making only the last folder would not be enough.
        const fs::path deep = dir.path() / "not" / "there" / "yet";
        GameProcess game(playArgs(deep), dir.path());
        EXPECT_EQ(game.wait(), 0) << game.stderrText();
        EXPECT_EQ(game.stdoutLines().size(), 1u);
        EXPECT_TRUE(fs::exists(deep / "prefs.sqlite"));
        EXPECT_EQ(game.stderrText(), "");
    }
    {
        // A file stands where a folder of the path should be.
        std::ofstream(dir.path() / "a-file") << "x";
        // A path through a regular file cannot be created even by root, so this case works for
        // whoever runs the tests, where one built on permissions would not.
        const fs::path blocked = dir.path() / "a-file" / "data";
        GameProcess game(playArgs(blocked), dir.path());
        EXPECT_EQ(game.wait(), 0) << game.stderrText();
        ASSERT_EQ(game.stdoutLines().size(), 1u);
        // With no store to read, the game starts from level 1.
        EXPECT_EQ(nlohmann::json::parse(game.stdoutLines()[0])["level"], 1);
        const std::string err = game.stderrText();
        EXPECT_NE(err.find("cannot create the data directory " + blocked.string()),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("progress will not be saved"), std::string::npos) << err;
    }
}

TEST(DataDirectory, AReadOnlyOneKeepsItsSaveAndTheGameGoesOn) {
    TempDir dir("readonly");
    const fs::path data = dir.path() / "data";
    {
        // The values are written while the folder is still writable, and the block closes the
        // database before the permissions change.
        GameProcess first({"--headless", "--frames", "1", "--data-dir", data.string()}, dir.path());
        ASSERT_EQ(first.wait(), 0) << first.stderrText();
        Db db(data / "prefs.sqlite");
        ASSERT_TRUE(
            db.exec("INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', 7);"
                    "INSERT OR REPLACE INTO int_prefs VALUES('Score', 1234);"));
    }
    const auto user = unprivilegedUser();
    if (::geteuid() == 0 && !user) GTEST_SKIP() << "no unprivileged user to play as";
    // Other users may pass through this folder to reach the data, but cannot list it or write to
    // it.
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (auto& e : fs::directory_iterator(data))
        fs::permissions(e.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // SQLite keeps its journal beside the database, so the folder is closed to writing along with
    // the files. The execute bits stay, because without them the files inside could not be opened.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);

    // A whole run, so that its end tries to save.
    GameProcess::Options asUser;
    // With no value here the game plays as the user who runs the test.
    asUser.asUser = user;
    GameProcess game({"--headless", "--dt", "0.05", "--runs", "1", "--frames", "20000", "--summary",
                      "--data-dir", data.string()},
                     dir.path(), asUser);
    EXPECT_EQ(game.wait(), 0) << game.stderrText();
    ASSERT_EQ(game.stdoutLines().size(), 1u) << game.stderrText();
    auto run = nlohmann::json::parse(game.stdoutLines()[0]);
    // The level that was stored is played, so failing to write must not stop the game from
    // reading.
    EXPECT_EQ(run["level"], 7) << "the saved level was not read";
    EXPECT_NE(run["result"], "unfinished");
    const std::string err = game.stderrText();
    EXPECT_NE(err.find("preferences store"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;

    // Makes the folder writable again, so that the checks can open the database and the temporary
    // folder can be cleared away.
    fs::permissions(data, fs::perms::owner_all);
    Db db(data / "prefs.sqlite");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
    // The finished run had its own level and score to save, so the old values show that no part of
    // that save got through.
    EXPECT_EQ(db.scalar("SELECT value FROM int_prefs WHERE key='CurrentLevelIndex'"), "7");
    EXPECT_EQ(db.scalar("SELECT value FROM int_prefs WHERE key='Score'"), "1234");
}

TEST(Screenshots, ACaptureIntoAFolderThatCannotBeMadeSaysSo) {
    TempDir dir("capture");
    std::ofstream(dir.path() / "blocked") << "x";
    // The first folder of this path is a regular file, so neither "Recordings" nor the picture can
    // be made.
    const fs::path shot = dir.path() / "blocked" / "Recordings" / "shot.png";
    GameProcess game({"--headless", "--capture", shot.string(), "--capture-frame", "5", "--summary",
                      "--data-dir", (dir.path() / "data").string()},
                     dir.path());
    const int rc = game.wait();
    const std::string err = game.stderrText();
    // Without offscreen drawing no capture is tried, so the exit code would say nothing about the
    // folder.
    if (err.find("cannot render offscreen") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << err;
    EXPECT_EQ(rc, 1) << err;  // the capture was the point of this run
    ASSERT_EQ(game.stdoutLines().size(), 1u) << err;
    // The run goes on to its fifth frame, the one to be captured, and is still summed up after the
    // write has failed.
    EXPECT_EQ(nlohmann::json::parse(game.stdoutLines()[0])["frames"], 5) << "the run stopped early";
    EXPECT_NE(err.find("cannot write the capture " + shot.string()), std::string::npos) << err;
    // A failed write must not be reported as a run that ended before the capture frame.
    EXPECT_EQ(err.find("stopped before"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}

TEST(Fonts, AMissingFontFolderFallsBackToTheBuiltInFontWithAMessage) {
    pg::render::WindowConfig cfg;
    cfg.width = 270;
    cfg.height = 480;
    cfg.offscreen = true;
    cfg.resizable = false;
    std::string error;
    auto window = pg::render::Window::create(cfg, error);
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    pg::render::GLRenderer::Options options;
    options.fontDir = "/nonexistent/fonts";
    // Capturing starts before the renderer is built and ends after the first drawing, so the
    // message is caught whether the font is loaded early or on first use.
    testing::internal::CaptureStderr();
    // Declared after the window it draws to, so it is destroyed before it.
    auto renderer = std::make_unique<pg::render::GLRenderer>(*window, options);
    pg::Scene scene("FontTest");
    renderer->render(scene);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(renderer->usingFallbackFont());
    EXPECT_NE(err.find("Comfortaa font was not found in /nonexistent/fonts"), std::string::npos)
        << err;
}
