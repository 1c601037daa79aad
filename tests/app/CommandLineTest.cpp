/*
 * Runs the built game as a child process and judges it by its exit code, the lines it prints and
 * the rows it leaves in the SQLite files of its data directory. Each test works in a directory of
 * its own, which the fixture removes before and after. Game progress is kept in that directory and
 * carries from one run to the next, so a test that needs a fresh start clears it or uses a second
 * one. Some tests also read or change the stores between runs, through the same small query
 * helper.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An exit code of -1 means the shell could not be started or the process ended by a signal.
struct Result {
    int exitCode;
    std::vector<std::string> lines;
};

// Runs the game through the shell; the lines are its stdout, or with `redirect` whatever that
// sends to the pipe.
Result runGame(const std::string& args, const char* redirect = "2>/dev/null") {
    std::string cmd = std::string(PITGOBBLER_BINARY) + " " + args + " " + redirect;
    FILE* p = ::popen(cmd.c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::string out;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    // Closing waits for the child and returns its status, so it comes after the output has been
    // read to its end.
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) r.lines.push_back(line);
    return r;
}

// Runs any SQL, writes included, and gives each result row as one string with its columns joined
// by '|', such as "start|lvl|1". NULL becomes an empty column. A failed statement is not reported:
// the caller just sees no rows, or those that came before the failure.
std::vector<std::string> query(const fs::path& db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return rows;
    sqlite3_exec(
        h, sql.c_str(),
        [](void* out, int n, char** vals, char**) {
            std::string row;
            for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(vals[i] ? vals[i] : "");
            static_cast<std::vector<std::string>*>(out)->push_back(row);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(h);
    return rows;
}

// The directory name holds the process id and the test's name, so tests running side by side never
// share a store.
struct CommandLine : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pg-cli-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory is removed and not created: the game makes it, and a test can tell from
        // its absence that no store was opened.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dataDir() const { return " --data-dir " + dir.string(); }
};

}  // namespace

TEST_F(CommandLine, HeadlessSummaryAndStartEvent) {
    // 120 frames are too few to finish level 1, so the result is "unfinished" and the analytics
    // hold a start event with no end event.
    Result r = runGame("--headless --frames 120 --summary" + dataDir());
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    auto j = nlohmann::json::parse(r.lines[0]);
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["result"], "unfinished");
    EXPECT_EQ(j["frames"], 120);
    for (const char* key : {"score", "bestScore", "holeSize"}) EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(
        query(dir / "analytics.sqlite", "select status,progression1,progression2 from events"),
        std::vector<std::string>{"start|lvl|1"});

    // Dropping the events leaves only the second run's start to be found. The preferences stay,
    // and the level written into them must show up both in the summary and in the event.
    fs::remove(dir / "analytics.sqlite");
    query(dir / "prefs.sqlite", "insert or replace into int_prefs values('CurrentLevelIndex', 7)");
    r = runGame("--headless --frames 2 --summary" + dataDir());
    EXPECT_EQ(nlohmann::json::parse(r.lines.at(0))["level"], 7);
    EXPECT_EQ(query(dir / "analytics.sqlite", "select progression2 from events"),
              std::vector<std::string>{"7"});
}

TEST_F(CommandLine, RunsInARowEachReportAndRestart) {
    // The frame limit is generous so that all three runs reach a real end.
    Result r = runGame("--headless --runs 3 --frames 200000 --summary" + dataDir());
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    for (const auto& line : r.lines) {
        auto j = nlohmann::json::parse(line);
        EXPECT_NE(j["result"], "unfinished");
    }
    // Runs two and three start from the same store, so they play the same.
    if (nlohmann::json::parse(r.lines[1])["result"] == "game_over") {
        // Compared only after a loss, which leaves the level as it was. After a win, run three
        // would play the next level and its line would differ.
        EXPECT_EQ(r.lines[1], r.lines[2]);
    }
    auto counts = query(dir / "analytics.sqlite",
                        "select status, count(*) from events group by status order by status");
    ASSERT_FALSE(counts.empty());
    int start = 0, ends = 0;
    for (const auto& row : counts) {
        // A row reads like "start|3": the number after the bar is the count. Every status other
        // than start is added to the ends, so wins and losses together must match the three
        // starts.
        int n = std::stoi(row.substr(row.find('|') + 1));
        (row.rfind("start", 0) == 0 ? start : ends) += n;
    }
    EXPECT_EQ(start, 3);
    EXPECT_EQ(ends, 3);
}

// What the game prints on stderr, stdout dropped.
Result runGameErrors(const std::string& args) {
    // The order of the redirections matters: stderr is pointed at the pipe first, then stdout is
    // dropped. The other way round, both would be dropped.
    return runGame(args, "2>&1 >/dev/null");
}

TEST_F(CommandLine, EveryBadValueIsOneLineNamingItsFlagAndExitsWithTwo) {
    // 309 nines exceed the largest double, about 1.8e308. The value is also longer than the 160
    // characters allowed for a message, so the message cannot repeat it whole.
    const std::string huge(309, '9');
    struct Case {
        std::string args;
        const char* flag;  // the flag the message names; nullptr: accepted (exit 0)
    };
    // Many values sit just past a limit: 0.0009 against the accepted 0.001, 63 against 64, 8193
    // against 8192. 4294967297 is 2^32 + 1, which would become a valid 1 if cut to 32 bits.
    const std::vector<Case> cases = {
        {"--bogus", "--bogus"},
        {"--dt", "--dt"},  // no value at all
        {"--dt abc", "--dt"},
        {"--dt 0", "--dt"},
        {"--dt -1", "--dt"},
        {"--dt ''", "--dt"},
        {"--dt 1e-46", "--dt"},  // not 0 until converted to the frame's float
        {"--dt 0.0009", "--dt"},
        {"--dt 1.5", "--dt"},
        {"--dt nan", "--dt"},
        {"--dt inf", "--dt"},
        {"--dt 1e400", "--dt"},
        {"--dt 0.05s", "--dt"},
        {"--headless --dt-jitter 1", "--dt-jitter"},
        {"--headless --dt-jitter -0.1", "--dt-jitter"},
        {"--headless --dt-jitter ''", "--dt-jitter"},
        {"--headless --dt-jitter nan", "--dt-jitter"},
        {"--dt-jitter 0.5", "--dt-jitter"},  // the window plays real time
        {"--frames -3", "--frames"},
        {"--frames lots", "--frames"},
        {"--frames ''", "--frames"},
        {"--frames 9223372036854775808", "--frames"},  // 2^63
        {"--frames 1000000001", "--frames"},
        {"--frames 1.5", "--frames"},
        {"--frames " + huge, "--frames"},
        {"--runs 0", "--runs"},
        {"--runs 4294967297", "--runs"},
        {"--capture-frame 0", "--capture-frame"},
        {"--capture-frame 9223372036854775808", "--capture-frame"},
        {"--headless --pause-frame 0", "--pause-frame"},
        {"--headless --pause-frame soon", "--pause-frame"},
        {"--size 4294967360x960", "--size"},  // wraps to 64 in 32 bits
        {"--size ''", "--size"},
        {"--size 63x960", "--size"},
        {"--size 540x8193", "--size"},
        {"--size 540", "--size"},
        {"--size 540x960x2", "--size"},
        {"--size ' 540x960'", "--size"},
        {"--size -540x960", "--size"},
        {"--headless --capture ''", "--capture"},
        {"--data-dir ''", "--data-dir"},  // never the home store in its place
        {"--dump-level 0", "--dump-level"},
        {"--quality medium", "--quality"},
        {"--quality HIGH", "--quality"},
        {"--quality ''", "--quality"},
        // The ends of each range are accepted.
        {"--headless --frames 0 --dt 0.001 --dt-jitter 0", nullptr},
        {"--headless --frames 2 --dt 0.0069444 --dt-jitter 0.99", nullptr},
        {"--headless --frames 1 --dt 1 --runs 1000000 --size 64x8192", nullptr},
        {"--headless --frames 1 --capture-frame 1000000000 --size 8192X64", nullptr},
        {"--headless --frames 1 --quality low", nullptr},
        {"--headless --frames 1 --pause-frame 1000000000", nullptr},
    };
    for (const Case& c : cases) {
        // A case that sets the data directory itself gets no second one, so that its own value is
        // what the game judges.
        const bool ownDir = c.args.find("--data-dir") != std::string::npos;
        const std::string args = (ownDir ? "" : dataDir()) + " " + c.args;
        Result r = runGameErrors(args);
        if (!c.flag) {
            EXPECT_EQ(r.exitCode, 0) << c.args;
            EXPECT_TRUE(r.lines.empty()) << c.args << ": " << r.lines.at(0);
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << c.args;
        ASSERT_EQ(r.lines.size(), 1u) << c.args;
        const std::string& line = r.lines[0];
        EXPECT_NE(line.find(c.flag), std::string::npos) << c.args << ": " << line;
        EXPECT_LE(line.size(), 160u) << c.args << ": " << line;
        // This holds only while no earlier case has made the store, so the accepted cases, which
        // really run, must stay at the end of the table.
        EXPECT_FALSE(fs::exists(dir)) << c.args << ": a rejected command line made the store";
    }
    EXPECT_EQ(runGame("--help").exitCode, 0);
}

TEST_F(CommandLine, AHeadlessRunIsAPureFunctionOfStoreFlagsAndFrameTime) {
    // Uneven frame times too: they come from a seeded generator.
    for (const char* flags : {"", " --dt-jitter 0.5"}) {
        std::string cmd =
            std::string("--headless --autoplay --frames 1500 --summary") + flags + " --data-dir ";
        fs::path a = dir / "a", b = dir / "b";
        // Both stores must start empty for each set of flags, or the second pass would go on from
        // the progress of the first.
        fs::remove_all(dir);
        Result first = runGame(cmd + a.string());
        Result second = runGame(cmd + b.string());
        ASSERT_EQ(first.exitCode, 0) << flags;
        ASSERT_FALSE(first.lines.empty());
        // Whole summary lines are compared, so a difference in any reported value fails the test.
        EXPECT_EQ(first.lines, second.lines) << flags;
    }
}

TEST_F(CommandLine, AStraightLineLosesLevelOneAndTheAutoplayWins) {
    Result idle = runGame("--headless --summary --frames 20000" + dataDir());
    ASSERT_EQ(idle.lines.size(), 1u);
    auto j = nlohmann::json::parse(idle.lines[0]);
    EXPECT_EQ(j["result"], "game_over");
    EXPECT_GT(j["swallowed"].get<int>(), 0);  // it ate what stood on its line

    // The autoplay starts from a fresh store, hence at level 1, and each win moves the next run up
    // one level.
    fs::remove_all(dir);
    Result played = runGame("--headless --autoplay --summary --runs 3 --frames 20000" + dataDir());
    ASSERT_EQ(played.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto r = nlohmann::json::parse(played.lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(r["level"], i + 1);
        EXPECT_EQ(r["result"], "level_complete") << played.lines[static_cast<std::size_t>(i)];
        // No frame time is given, and 60 frames are counted as a second: 20 to 60 seconds is 1200
        // to 3600 frames a level.
        double seconds = r["frames"].get<double>() / 60.0;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 60.0);
    }
}
