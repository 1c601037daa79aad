// The real program on its data directory: where it is found from the environment, one game
// at a time on it, and captures that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/reliability/GameProcess.h"
#include "tests/support/SmallDisk.h"

using namespace reliability;
using namespace std::chrono_literals;
using testing_support::listing;

namespace {

// Counts line ends, so a last line without one is not counted. A test that expects 1 therefore
// also asks for a finished line.
int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Whether some process holds the data directory's lock now.
bool lockHeld(const fs::path& dataDir) {
    // Opens without creating, so a game that has not made its lock file yet counts as not holding
    // it. Close-on-exec keeps the descriptor out of child processes, which would otherwise share
    // any lock taken here.
    const int fd = ::open((dataDir / "pitgobbler.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Asks by trying to take the lock without waiting. EWOULDBLOCK means that another holder
    // exists; other errors do not count as held. If the attempt succeeds, closing the descriptor
    // gives the lock back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Reads the level from the database file itself, past the game, as the text SQLite gives for it.
std::optional<std::string> storedLevel(const fs::path& dataDir) {
    Db db(dataDir / "prefs.sqlite");
    return db.scalar("SELECT value FROM int_prefs WHERE key='CurrentLevelIndex'");
}

}  // namespace

TEST(DataDirectoryRules, RelativeOrMissingHomesNeverSaveUnderTheWorkingFolder) {
    TempDir dir("xdg");
    const fs::path work = dir.path() / "work";
    const fs::path home = dir.path() / "home";
    const fs::path xdg = dir.path() / "xdg";
    fs::create_directories(work);
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::vector<std::string> args;
        fs::path store;  // where prefs.sqlite must be
    };
    // A relative XDG_DATA_HOME is passed over in favour of the home folder, and a relative HOME
    // does no harm while XDG_DATA_HOME is absolute. A relative --data-dir is different: it was
    // asked for by name, so it is taken from the working folder.
    const Case cases[] = {
        {"relative XDG_DATA_HOME",
         {"XDG_DATA_HOME=data", "HOME=" + home.string()},
         {},
         home / ".local/share/pitgobbler"},
        {"relative HOME", {"XDG_DATA_HOME=" + xdg.string(), "HOME=."}, {}, xdg / "pitgobbler"},
        {"relative --data-dir",
         {"XDG_DATA_HOME=" + xdg.string()},
         {"--data-dir", "mine"},
         work / "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--headless", "--frames", "5", "--summary"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameProcess::Options options;
        options.env = c.env;
        options.workDir = work;
        GameProcess game(args, dir.path(), options);
        EXPECT_EQ(game.wait(), 0) << game.stderrText();
        EXPECT_EQ(game.stderrText(), "");
        EXPECT_TRUE(fs::exists(c.store / "prefs.sqlite"));
        // With --data-dir the store belongs under the working folder, so that folder is expected
        // to be empty only in the other cases.
        if (c.args.empty()) {
            EXPECT_EQ(listing(work), "") << "saved under the working folder";
        }
        // Clears the store so that the next case cannot find one it did not make.
        fs::remove_all(c.store);
    }
}

TEST(DataDirectoryRules, NoHomeAtAllPlaysWithoutSavingAndSaysSoOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play as a user with no home";
    // Even without HOME, a program can look up a home folder in the password database, so the user
    // must be missing there too.
    uid_t stranger = 54321;
    while (::getpwuid(stranger)) ++stranger;  // a user the password database does not know
    TempDir dir("nohome");
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    // The folders were made by root, so they are opened to everyone. The working folder has to be
    // writable, or its staying empty would prove nothing.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(work, fs::perms::all);
    GameProcess::Options options;
    options.asUser = stranger;
    options.env = {"HOME", "XDG_DATA_HOME"};
    options.workDir = work;
    GameProcess game({"--headless", "--frames", "5", "--summary"}, dir.path(), options);
    EXPECT_EQ(game.wait(), 0) << game.stderrText();
    EXPECT_EQ(game.stdoutLines().size(), 1u);
    const std::string err = game.stderrText();
    // Exactly one line: the warning must not come back with each save that is not made.
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("progress will not be saved"), std::string::npos) << err;
    EXPECT_EQ(listing(work), "");
}

TEST(DataDirectoryRules, ASecondGameOnADirectoryInUseStopsAtOnceAndTheFirstSavesEverything) {
    TempDir dir("twogames");
    const fs::path data = dir.path() / "data";
    const int runs = lightMode() ? 2 : 4;
    auto play = [&](int k) {
        return std::vector<std::string>{"--headless", "--autoplay", "--dt",
                                        "0.05",       "--runs",     std::to_string(k),
                                        "--summary",  "--data-dir", data.string()};
    };
    GameProcess first(play(runs), dir.path());
    // The second game may start only once the first has the lock, or it could win the directory
    // itself. Watching for an early exit as well saves waiting the full minute for a game that has
    // failed.
    ASSERT_TRUE(waitFor([&] { return lockHeld(data) || !first.running(); }, 60s));
    ASSERT_TRUE(first.running()) << first.stderrText();
    {
        GameProcess second(play(runs), dir.path());
        // Exit code 4 goes with a directory in use, which sets it apart from the 1 of a failed
        // capture.
        EXPECT_EQ(second.wait(), 4) << second.stderrText();
        EXPECT_TRUE(second.stdoutLines().empty());
        const std::string err = second.stderrText();
        EXPECT_EQ(lines(err), 1) << err;
        EXPECT_NE(err.find("is in use by another game"), std::string::npos) << err;
        // The level inspector touches no saves and needs no lock.
        GameProcess dump({"--dump-level", "3", "--data-dir", data.string()}, dir.path());
        EXPECT_EQ(dump.wait(), 0) << dump.stderrText();
    }
    // That the first game still runs shows that the second gave up at once and did not wait for
    // the lock to come free.
    EXPECT_TRUE(first.running()) << "the second game should have stopped first";
    ASSERT_EQ(first.wait(), 0) << first.stderrText();
    ASSERT_EQ(first.stdoutLines().size(), static_cast<std::size_t>(runs));
    // The level expected below holds only if no run was lost, so this is settled first.
    for (const auto& line : first.stdoutLines())
        ASSERT_EQ(nlohmann::json::parse(line)["result"], "level_complete") << line;
    // A new store starts at level 1 and each win adds one: four runs end at level 5, two at level
    // 3.
    EXPECT_EQ(storedLevel(data), std::to_string(1 + runs));
    EXPECT_EQ(endEventsAfter(data, 0), runs) << "only the first game played";

    // A holder killed outright leaves no lock behind.
    GameProcess killed({"--headless", "--frames", "1000000", "--data-dir", data.string()},
                       dir.path());
    // A million frames keep this game going until it is killed, and the kill must not come before
    // it holds the lock.
    ASSERT_TRUE(waitFor([&] { return lockHeld(data) || !killed.running(); }, 60s));
    killed.kill();
    GameProcess next({"--headless", "--frames", "5", "--summary", "--data-dir", data.string()},
                     dir.path());
    EXPECT_EQ(next.wait(), 0) << next.stderrText();
    ASSERT_EQ(next.stdoutLines().size(), 1u);
    // The killed game had completed no level, so the next one starts where the first had stopped.
    EXPECT_EQ(nlohmann::json::parse(next.stdoutLines()[0])["level"], 1 + runs);
}

TEST(DataDirectoryRules, ACaptureThatCannotBeWrittenFailsWithOneLineAndLeavesNoFile) {
    TempDir dir("capfail");
    const fs::path data = dir.path() / "data";
    const fs::path out = dir.path() / "out";  // the games' output files
    const fs::path folder = dir.path() / "folder";
    fs::create_directories(out);
    fs::create_directories(folder / "a-folder");
    // Asks for a picture of frame 5. The data directory is shared by the captures and lies apart
    // from the targets, so the saves do not disturb the folder listings.
    auto capture = [&](const fs::path& target) {
        return std::vector<std::string>{"--headless",      "--capture",  target.string(),
                                        "--capture-frame", "5",          "--summary",
                                        "--data-dir",      data.string()};
    };
    // What a failed capture must look like; "" when it does.
    auto failedCleanly = [&](GameProcess& game, const fs::path& target) -> std::string {
        const int rc = game.wait();
        const std::string err = game.stderrText();
        // GTEST_SKIP returns without a value and so cannot stand in a lambda that gives a string.
        // This answer lets the caller do the skipping.
        if (err.find("cannot render offscreen") != std::string::npos) return "no GL";
        if (rc != 1) return "exit code " + std::to_string(rc) + ": " + err;
        // The message has to begin with these words and name the target; the reason may follow on
        // the same line.
        if (lines(err) != 1 ||
            err.rfind("pitgobbler: cannot write the capture " + target.string(), 0) != 0)
            return "message: " + err;
        // The failed capture does not cost the run its summary.
        if (game.stdoutLines().size() != 1) return "no summary line";
        return "";
    };
    // An empty folder means that the surroundings of the target are not compared, as with the
    // system paths.
    struct Case {
        fs::path target;
        fs::path folder;  // holds the same names afterwards
    };
    const Case cases[] = {
        {"/proc/version", ""},  // exists, in a folder no one can add to
        {"/dev/full", ""},      // not a regular file
        {folder / "a-folder", folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        // Comparing the listing from before and after would show a part file left beside the
        // target.
        const std::string before = c.folder.empty() ? "" : listing(c.folder);
        GameProcess game(capture(c.target), out);
        const std::string problem = failedCleanly(game, c.target);
        if (problem == "no GL") GTEST_SKIP() << "no offscreen GL here";
        EXPECT_EQ(problem, "");
        if (!c.folder.empty()) {
            EXPECT_EQ(listing(c.folder), before);
        }
    }

    // A full disk: the write fails part-way, and neither a part file nor a short PNG stays.
    const fs::path disk = dir.path() / "disk";
    fs::create_directories(disk);
    const auto report = testing_support::onFullDisk(disk, [&]() -> std::string {
        const fs::path target = disk / "frame.png";
        // The game's output files go to another folder, as they would find no room on the full
        // disk.
        GameProcess game(capture(target), out);
        std::string problem = failedCleanly(game, target);
        // Makes sure that the capture failed for want of space and not for some other reason.
        if (problem.empty() && game.stderrText().find("No space left") == std::string::npos)
            problem = "reason: " + game.stderrText();
        if (problem.empty() && listing(disk) != "") problem = "left behind: " + listing(disk);
        return problem;
    });
    // An empty report means that the small file system could not be made; otherwise it holds the
    // text the lambda returned, with "" for success.
    if (!report) GTEST_SKIP() << "no namespaces here to make a small file system";
    EXPECT_EQ(*report, "");
}
