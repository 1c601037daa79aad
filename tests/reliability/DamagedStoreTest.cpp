// The game started on damaged stores and on stores with hostile values: it starts, plays
// and restarts, keeps a damaged file aside untouched, and does nothing undefined (the
// sanitizer build of CI runs these same cases).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"
#include "tests/reliability/GameProcess.h"

using namespace reliability;

namespace {

// Reads the bytes as they are, with no newline translation, so two results can be compared for an
// exact match. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A healthy store made by the game itself.
void makeStore(const TempDir& dir, const fs::path& data) {
    // One frame without a window is enough for the game to create its tables and exit. A failed
    // ASSERT in here leaves only this helper; the calling test goes on.
    GameProcess first({"--headless", "--frames", "1", "--data-dir", data.string()}, dir.path());
    ASSERT_EQ(first.wait(), 0) << first.stderrText();
}

// Finds stores that the game has set aside. A search with rfind from position 0 can match only at
// the start of the name, so it is a prefix test.
std::vector<fs::path> asideFiles(const fs::path& data) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0)
            out.push_back(e.path());
    return out;
}

// What one game process left behind: its exit code, one JSON object for each line of standard
// output, and the text of standard error.
struct Played {
    int exitCode;
    std::vector<nlohmann::json> runs;
    std::string err;
};

// Plays `runs` whole runs (restarts included) at a coarse frame time.
Played play(const TempDir& dir, const fs::path& data, bool autoplay, int runs) {
    // The frame limit stops a game that never ends its runs: 40000 frames of 0.05 s are 2000 s of
    // game time. A run cut off by it is reported as unfinished, which expectPlayed rejects.
    std::vector<std::string> args{"--headless",         "--dt",       "0.05",  "--runs",
                                  std::to_string(runs), "--frames",   "40000", "--summary",
                                  "--data-dir",         data.string()};
    if (autoplay) args.push_back("--autoplay");
    GameProcess game(args, dir.path());
    // Values in braces are evaluated from left to right, so the process has ended before its error
    // text is read.
    Played p{game.wait(), {}, game.stderrText()};
    // Standard output must hold nothing but JSON lines, as parse throws on anything else.
    for (const auto& line : game.stdoutLines()) p.runs.push_back(nlohmann::json::parse(line));
    return p;
}

void expectPlayed(const Played& p, std::size_t runs) {
    EXPECT_EQ(p.exitCode, 0) << p.err;
    // This ASSERT returns from the helper but not from the test, so callers check the number of
    // runs again before they index into them.
    ASSERT_EQ(p.runs.size(), runs) << p.err;
    for (const auto& r : p.runs) EXPECT_NE(r["result"], "unfinished") << r.dump();
    // The undefined behaviour sanitizer reports with the words "runtime error", the others with
    // their own names, which end in "Sanitizer". Both are looked for because a report need not
    // change the exit code.
    EXPECT_EQ(p.err.find("runtime error"), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("Sanitizer"), std::string::npos) << p.err;
}

}  // namespace

TEST(DamagedStore, GameStartsAndPlaysAndKeepsTheDamagedFileAside) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&, const fs::path& store)> damage;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](const TempDir&, const fs::path& store) {
             // The seed is fixed, so a failure comes back with the same bytes on the next run.
             std::mt19937 rng(7);
             std::ofstream out(store, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(rng() & 0xff));
         }},
        {"garbage behind a valid header",
         [](const TempDir&, const fs::path& store) {
             std::string bytes = readAll(store);
             std::mt19937 rng(11);
             // An SQLite file begins with a header of 100 bytes. Keeping it lets the file pass for
             // a database at first sight, and the damage shows only when the pages are read.
             for (std::size_t i = 100; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(rng() & 0xff);
             std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"truncated database",
         [](const TempDir&, const fs::path& store) {
             {
                 Db db(store);
                 ASSERT_TRUE(db.exec("BEGIN"));
                 // The extra rows make the file several pages long, so that cutting it really
                 // loses data. They go in as one transaction, which the COMMIT below ends.
                 for (int i = 0; i < 400; ++i)
                     db.exec("INSERT INTO int_prefs VALUES('filler" + std::to_string(i) + "', " +
                             std::to_string(i) + ")");
                 ASSERT_TRUE(
                     db.exec("INSERT OR REPLACE INTO int_prefs "
                             "VALUES('CurrentLevelIndex', 9); COMMIT"));
             }
             // The inner block has closed the database by now. The odd 100 bytes make the cut fall
             // inside a page: with pages of 4096 bytes, a file of 20480 is cut to 10340, part-way
             // into the third page.
             fs::resize_file(store, fs::file_size(store) / 2 + 100);
         }},
        {"wrong column types",
         [](const TempDir&, const fs::path& store) {
             // This store is a sound SQLite file whose tables have the wrong types, so an
             // integrity check alone would not find the fault. The old file goes first, since its
             // tables have the same names.
             fs::remove(store);
             Db db(store, true);
             ASSERT_TRUE(
                 db.exec("CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                         "CREATE TABLE float_prefs(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                         "INSERT INTO int_prefs VALUES('CurrentLevelIndex', 'seven');"
                         "INSERT INTO float_prefs VALUES('SaveencreAmount', x'0102');"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("damaged");
        const fs::path data = dir.path() / "data";
        makeStore(dir, data);
        c.damage(dir, data / "prefs.sqlite");
        // Taken before the game starts, so that the file set aside can be compared byte for byte
        // with what the game found.
        const std::string damaged = readAll(data / "prefs.sqlite");

        Played p = play(dir, data, false, 2);
        expectPlayed(p, 2);
        if (p.runs.size() == 2) {
            // Level 1 means a fresh start. The truncated store had level 9 written to it, so
            // nothing may be carried over from a damaged file.
            EXPECT_EQ(p.runs[0]["level"], 1);
        }
        auto aside = asideFiles(data);
        // Two runs in one process still leave exactly one file aside, as the store is replaced
        // once and not at each restart.
        ASSERT_EQ(aside.size(), 1u) << p.err;
        EXPECT_EQ(readAll(aside[0]), damaged) << "the damaged file was not kept as it was";
        EXPECT_NE(p.err.find("kept it as " + aside[0].string()), std::string::npos) << p.err;

        // The fresh store is whole and the next start is quiet.
        Db fresh(data / "prefs.sqlite");
        EXPECT_EQ(fresh.scalar("PRAGMA integrity_check"), "ok");
        Played again = play(dir, data, false, 1);
        expectPlayed(again, 1);
        // Silence shows that the replacement is accepted as healthy, and the count below that
        // nothing more was set aside.
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(asideFiles(data).size(), 1u);
    }
}

TEST(HostileValues, GamePlaysOnValuesNoRunCouldHaveWritten) {
    struct Case {
        const char* name;
        const char* sql;
        std::int64_t level;  // the level the first run plays
    };
    const std::string maxAll = std::to_string(INT_MAX);
    const std::string minAll = std::to_string(INT_MIN);
    // Builds one text of eight statements that give the same value to each of the integer keys
    // listed.
    auto allInts = [](const std::string& v) {
        std::string s;
        for (const char* k : {"CurrentLevelIndex", "Score", "BestScore", "NbDiams", "MaxHoleLvl",
                              "NbBonus", "SaveencreLvlHole", "SpeedLvl"})
            s += std::string("INSERT OR REPLACE INTO int_prefs VALUES('") + k + "', " + v + ");";
        return s;
    };
    // The cases keep bare pointers into these strings, so both must outlive the vector.
    const std::string maxSql = allInts(maxAll), minSql = allInts(minAll);
    // Levels below 1 or too large for an int are expected to start as level 1, while INT_MAX is a
    // valid level and is kept. The other keys leave the level alone, so those cases expect 1 too.
    // In SQLite the literal 1e999 overflows to infinity.
    const std::vector<Case> cases = {
        {"level 0", "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', 0)", 1},
        {"level -5", "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', -5)", 1},
        {"largest level",
         "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', 2147483647)", INT_MAX},
        {"level beyond int", "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', 1e12)",
         1},
        {"ink NaN", "INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount', 'NaN')", 1},
        {"ink +inf", "INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount', 1e999)", 1},
        {"ink -inf", "INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount', -1e999)", 1},
        {"ink beyond float", "INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount', 1e300)",
         1},
        {"huge diamond count", "INSERT OR REPLACE INTO int_prefs VALUES('NbDiams', 2147483647)", 1},
        {"diamond count beyond int",
         "INSERT OR REPLACE INTO int_prefs VALUES('NbDiams', 99999999999)", 1},
        {"every counter at the largest int", maxSql.c_str(), INT_MAX},
        {"every counter at the smallest int", minSql.c_str(), 1},
    };
    for (const auto& c : cases) {
        // Without input the run is lost (the game-over writes); the built-in player wins
        // (the level-complete writes, the reward) and plays on into the next level.
        for (bool autoplay : {false, true}) {
            // Light mode leaves out the lost runs and keeps the autoplay ones, which also cover
            // the step to a next level.
            if (!autoplay && lightMode()) continue;
            SCOPED_TRACE(std::string(c.name) + (autoplay ? ", autoplay" : ""));
            TempDir dir("hostile");
            const fs::path data = dir.path() / "data";
            makeStore(dir, data);
            {
                // The block closes this connection before the game opens the same file.
                Db db(data / "prefs.sqlite");
                ASSERT_TRUE(db.exec(c.sql)) << db.error();
            }
            const std::size_t runs = autoplay ? 2 : 1;
            Played p = play(dir, data, autoplay, static_cast<int>(runs));
            expectPlayed(p, runs);
            if (p.runs.size() == runs) {
                EXPECT_EQ(p.runs[0]["level"], c.level);
                // The next level is known only if the first run was won: 7 would lead to 8, and
                // INT_MAX back to 1. The cast loses nothing, as the levels in the table fit an
                // int.
                if (runs == 2 && p.runs[0]["result"] == "level_complete") {
                    EXPECT_EQ(p.runs[1]["level"],
                              game::GameManager::nextLevelIndex(static_cast<int>(c.level)));
                }
            }
            // Odd values in a sound file are no reason to give the file up; they have to be dealt
            // with as they are read.
            EXPECT_TRUE(asideFiles(data).empty()) << "a healthy store was moved aside";

            Db db(data / "prefs.sqlite");
            EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
            // Whatever the game wrote back is a value it can read again.
            if (auto ink = db.scalar("SELECT value FROM float_prefs WHERE key='SaveencreAmount' "
                                     "AND typeof(value) = 'real'")) {
                // An infinite number would be stored as a real and fail here. The text 'NaN' is
                // not a real, so the query passes over it if the game never replaced it.
                EXPECT_TRUE(std::isfinite(std::stod(*ink))) << *ink;
            }
        }
    }
}

// The largest level in play, in the process: scoring stops at the largest int, and the
// level after it is level 1.
TEST(HostileValues, TheLevelAfterTheLargestIsLevelOne) {
    pg::PlayerPrefs::openInMemory();
    pg::PlayerPrefs::setInt("CurrentLevelIndex", INT_MAX);
    // Five points are left before the largest int, so scoring soon reaches the limit. A plain
    // signed addition past it would be undefined behaviour.
    pg::PlayerPrefs::setInt("Score", INT_MAX - 5);
    pg::PlayerPrefs::setInt("NbBonus", INT_MAX);
    {
        // The harness lives in an inner block so that the game is gone before the store is closed.
        testing_support::GameHarness h;
        h.frames(3);
        game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->run().level, INT_MAX);
        ASSERT_NE(gm->links().nextLevelText, nullptr);
        EXPECT_EQ(gm->links().nextLevelText->text, "1");
        EXPECT_EQ(game::GameManager::nextLevelIndex(INT_MAX), 1);
        EXPECT_EQ(game::GameManager::nextLevelIndex(7), 8);
        EXPECT_EQ(game::GameManager::nextLevelIndex(0), 1);

        for (int type : {1, 2})
            gm->scoreCharacter(pg::Vec3(19.0f, 0.0f, 0.0f), static_cast<game::ScoreKind>(type));
        for (int type : {0, 1, 99, 100})
            gm->scoreObject(pg::Vec3(19.0f, 0.0f, 0.0f), static_cast<game::ScoreKind>(type));
        EXPECT_EQ(gm->run().score, INT_MAX);
        // The bonus count began at INT_MAX, so a single further increment would have overflowed
        // it.
        EXPECT_EQ(gm->run().bonusCount, INT_MAX);

        // The store is checked straight after this call with no frame between, so the coroutine
        // has to save before it first waits.
        gm->startCoroutine(gm->goLevelCompletePopup());
        EXPECT_EQ(pg::PlayerPrefs::getInt("CurrentLevelIndex", 0), 1);
        EXPECT_EQ(pg::PlayerPrefs::getInt("Score", 0), INT_MAX);

        h.frames(2);
        // The tap moves the game on to the next level. The manager is then looked up afresh,
        // because gm belongs to the scene that was active before.
        h.input.tap(pg::Vec2(270.0f, 820.0f));
        h.frames(3);
        game::GameManager* next = game::GameManager::in(pg::SceneManager::activeScene());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->run().level, 1);
    }
    pg::PlayerPrefs::close();
}
