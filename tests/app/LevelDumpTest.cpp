// The level inspector, in process (its report) and as the program (`--dump-level N`).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/LevelDump.h"
#include "game/level/SeededRandom.h"
#include "platform/prefs/PlayerPrefs.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The exit code is -1 when the command could not be started or did not exit normally; the text
// holds stdout and stderr together.
struct Output {
    int exitCode;
    std::string out;
};

// The command goes through the shell, with the environment assignments in front of the binary and
// the arguments unquoted, so a caller must do any quoting itself.
Output runProgram(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + PITGOBBLER_BINARY + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    Output r{-1, {}};
    if (!p) return r;
    // A line longer than 4095 characters arrives in several pieces, which the appending joins
    // again.
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int status = ::pclose(p);
    // pclose returns a wait status, and its exit code has meaning only if the process exited
    // normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// 2147483647 is the largest 32-bit int, and one more must be refused rather than wrap. "3x" and "
// 4" matter because the standard number parsers accept trailing text and leading spaces.
TEST(LevelDump, ParsesOnlyWholeLevelNumbers) {
    EXPECT_EQ(app::parseLevelNumber("1"), 1);
    EXPECT_EQ(app::parseLevelNumber("2147483647"), 2147483647);
    for (const char* bad : {"0", "-1", "abc", "3x", "", " 4", "2.5", "2147483648"})
        EXPECT_FALSE(app::parseLevelNumber(bad).has_value()) << bad;
}

// The dump is the level's plan: it opens no store, so a data directory that cannot even be
// made changes nothing, and the one it could use stays empty.
TEST(LevelDump, ProgramPrintsOneDocumentTwiceTheSameWithoutAStore) {
    // The process id keeps test processes running side by side apart, and the removal clears what
    // an earlier run with the same id left behind.
    fs::path home = fs::temp_directory_path() / ("pg-dump-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // This is a plain file, so the "saves" directory asked for beneath it can't be created.
    const fs::path blocker =
        fs::temp_directory_path() / ("pg-dump-file-" + std::to_string(::getpid()));
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    const std::string unusable = " --data-dir " + (blocker / "saves").string();
    // Both variables lead into the temporary home. The "data" directory is not made here, so if
    // the program created it, the emptiness check at the end would fail.
    std::string env = "HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "data").string();
    for (int level : {1, 4, 12}) {
        Output a = runProgram("--dump-level " + std::to_string(level), env);
        Output b = runProgram("--dump-level " + std::to_string(level), env);
        Output c = runProgram("--dump-level " + std::to_string(level) + unusable, env);
        // Checked before parsing, since the parser throws on anything that is not JSON. As stderr
        // is mixed into the output, a stray message on a successful run breaks the parse too.
        ASSERT_EQ(a.exitCode, 0) << a.out;
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(c.exitCode, 0) << c.out;
        EXPECT_EQ(a.out, c.out);
        auto j = ordered_json::parse(a.out);
        EXPECT_EQ(j["level"], level);
    }
    EXPECT_TRUE(fs::is_empty(home)) << "the inspector wrote into the data directory";
    fs::remove_all(home);
    fs::remove(blocker);
}

// In process, the report leaves the caller's store as it was.
TEST(LevelDump, ReportLeavesTheOpenStoreAlone) {
    pg::PlayerPrefs::openInMemory();
    // The stored level 9 differs from the reported level 3, so a report that wrote its own level
    // into the store would show.
    pg::PlayerPrefs::setInt("CurrentLevelIndex", 9);
    ordered_json j = app::levelReport(3);
    EXPECT_EQ(j["level"], 3);
    EXPECT_EQ(j["theme"], "CHINA");
    ASSERT_TRUE(pg::PlayerPrefs::isOpen());
    EXPECT_EQ(pg::PlayerPrefs::getInt("CurrentLevelIndex"), 9);
}

TEST(LevelDump, BadLevelArgumentsExitWithTwoAndSaySo) {
    // The quoted pair reaches the program as an empty argument. An unquoted empty string would
    // vanish in the shell and leave the option without a value, which is the separate case after
    // the loop.
    for (const char* arg : {"0", "-2", "abc", "7b", "''"}) {
        Output r = runProgram(std::string("--dump-level ") + arg);
        EXPECT_EQ(r.exitCode, 2) << arg;
        EXPECT_NE(r.out.find("--dump-level takes a level number"), std::string::npos) << r.out;
    }
    EXPECT_EQ(runProgram("--dump-level").exitCode, 2);
}

// ordered_json keeps keys in insertion order, so comparing the lists fixes their order as well as
// their names.
TEST(LevelDump, ReportHasTheDocumentedKeys) {
    ordered_json j = app::levelReport(6);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "theme", "skyColorIndex", "path",
                                              "groundMaterialIndex", "street", "streetWestern",
                                              "buildings", "grass", "trees", "cars", "roadside",
                                              "diamonds", "endDiamond", "crowd"}));
    ASSERT_EQ(j["path"].size(), 5u);
    const char* pieces[5] = {"begin", "block", "turn", "block", "end"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(j["path"][i]["piece"], pieces[i]);
    EXPECT_GE(j["skyColorIndex"].get<int>(), 0);
    EXPECT_LT(j["skyColorIndex"].get<int>(), 19);
    const auto& crowd = j["crowd"];
    ASSERT_TRUE(crowd.is_object());
    EXPECT_GT(crowd["count"].get<int>(), 0);
    EXPECT_EQ(crowd["positions"].size(), crowd["count"].get<std::size_t>());
    // These entries must be valid indexes into the crowd: with a count of 100, the highest allowed
    // is 99.
    for (const auto& i : crowd["level2"]) EXPECT_LT(i.get<int>(), crowd["count"].get<int>());
}

// Single choices that level one lacks are reported as null, while lists are present but empty, so
// a reader can loop over them without a check.
TEST(LevelDump, LevelOneIsUndressedWithAllDiamonds) {
    ordered_json j = app::levelReport(1);
    EXPECT_EQ(j["theme"], "CITY");
    for (const char* key : {"groundMaterialIndex", "street", "streetWestern"})
        EXPECT_TRUE(j[key].is_null()) << key;
    for (const char* key : {"buildings", "grass", "trees", "cars", "roadside"})
        EXPECT_TRUE(j[key].empty()) << key;
    EXPECT_EQ(j["diamonds"].size(), 60u);
    EXPECT_EQ(j["endDiamond"], ordered_json::parse("[19.12, 0.15, 98.0]"));
}

// Replays the draws behind the report. The ground seed is the level plus 5 in four rows (2 gives
// 7, 6 gives 11), but level 3 uses 18.
TEST(LevelDump, ThemesAndGroundSeeds) {
    struct Case {
        int level;
        const char* theme;
        int seed;
        int materials;
        bool street, streetWestern;
    };
    // The scene's lists: CITY and CHINA share 4 materials; JAPAN, WESTERN, HIGHTCITY have 3.
    for (const Case& c :
         {Case{2, "JAPAN", 7, 3, false, false}, Case{3, "CHINA", 18, 4, true, false},
          Case{4, "WESTERN", 9, 3, false, true}, Case{5, "HIGHTCITY", 10, 3, true, false},
          Case{6, "CITY", 11, 4, true, false}}) {
        ordered_json j = app::levelReport(c.level);
        EXPECT_EQ(j["theme"], c.theme);
        // Reseeding comes after the report is built and right before the draw, so nothing the
        // report did to the shared generator affects the expected value. The ground index must
        // equal the first draw from this seed; a draw in between would shift it.
        game::SharedRandom::reseed(c.seed);
        EXPECT_EQ(j["groundMaterialIndex"], game::SharedRandom::range(0, c.materials)) << c.level;
        EXPECT_EQ(j["street"], c.street) << c.level;
        EXPECT_EQ(j["streetWestern"], c.streetWestern) << c.level;
        EXPECT_EQ(j["buildings"].size(), 24u);
        // The sky index comes from its own sequence, seeded with the level number itself, again as
        // the first draw.
        game::SharedRandom::reseed(c.level);
        EXPECT_EQ(j["skyColorIndex"], game::SharedRandom::range(0, 19));
    }
}

TEST(LevelDump, WesternAnglesAndCars) {
    ordered_json j = app::levelReport(9);
    ASSERT_EQ(j["theme"], "WESTERN");
    // Buildings on the two sides are turned half a circle apart: 90 on the right, -90 on the
    // other.
    for (const auto& b : j["buildings"]) EXPECT_EQ(b["angle"], b["side"] == "right" ? 90.0 : -90.0);
    ASSERT_EQ(j["cars"].size(), 4u);
    for (const auto& c : j["cars"]) {
        EXPECT_EQ(c["scale"], ordered_json::parse("[0.2, 0.2, 0.2]"));
        EXPECT_LE(std::abs(c["position"][0].get<double>()), 1.22);
    }
    EXPECT_TRUE(j["grass"].empty());
    EXPECT_TRUE(j["trees"].empty());
}

TEST(LevelDump, JapanCounts) {
    ordered_json j = app::levelReport(7);
    ASSERT_EQ(j["theme"], "JAPAN");
    EXPECT_EQ(j["grass"].size(), 30u);
    EXPECT_TRUE(j["trees"].size() == 3u || j["trees"].size() == 4u);
    for (const auto& t : j["trees"]) {
        EXPECT_EQ(t["position"][1], 0.04);
        EXPECT_EQ(t["scale"], ordered_json::parse("[0.15, 0.15, 0.15]"));
    }
    EXPECT_TRUE(j["cars"].empty());
    ASSERT_GE(j["roadside"].size(), 6u);
    ASSERT_LE(j["roadside"].size(), 9u);
    // The whole line shares one angle, so each object is compared with the first; the size check
    // above guarantees there is one.
    for (const auto& o : j["roadside"]) EXPECT_EQ(o["angle"], j["roadside"][0]["angle"]);
}

// Index 3 of the path is the second block and index 1 the first, so level 10's second block must
// use the same template as level 60's first.
TEST(LevelDump, SecondBlockIsTheFirstBlockOfFiftyLevelsOn) {
    for (int level : {1, 2, 3, 10, 77}) {
        ordered_json a = app::levelReport(level), b = app::levelReport(level + 50);
        EXPECT_EQ(a["path"][3]["template"], b["path"][1]["template"]) << level;
    }
}

TEST(LevelDump, RoadsideSpacingOnTheRealScene) {
    for (int level = 2; level <= 30; ++level) {
        ordered_json j = app::levelReport(level);
        // Objects run towards negative z, so the previous z minus the current one is the gap, and
        // it must stay positive.
        const auto& line = j["roadside"];
        ASSERT_GE(line.size(), 6u);
        // The division is done in whole numbers before the result becomes a double: 6 objects give
        // 6, 7 or 8 give 5, and 9 give 4. The size check above also keeps it from dividing by
        // zero.
        const double step = 40 / static_cast<int>(line.size());
        EXPECT_LE(line[0]["position"][2].get<double>(), 0.0);
        // The first object may be shifted back from z = 0 by at most one step.
        EXPECT_GE(line[0]["position"][2].get<double>(), -step);
        for (std::size_t i = 1; i < line.size(); ++i)
            EXPECT_GE(
                line[i - 1]["position"][2].get<double>() - line[i]["position"][2].get<double>(),
                3.9 - 1e-3)
                << level;
    }
}

}  // namespace
