// A run played after others in the same process plays exactly as the same run started in a
// fresh process from the store that the earlier runs left: nothing of an earlier scene
// (heap layout, clocks, counters) may reach the next one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"

namespace reliability {
namespace {

std::vector<std::string> play(const fs::path& dataDir, const fs::path& out, int runs,
                              const std::vector<std::string>& frameTimes) {
    std::vector<std::string> args{"--headless", "--autoplay", "--runs",        std::to_string(runs),
                                  "--summary",  "--data-dir", dataDir.string()};
    args.insert(args.end(), frameTimes.begin(), frameTimes.end());
    GameProcess game(args, out);
    EXPECT_EQ(game.wait(), 0) << game.stderrText();
    return game.stdoutLines();
}

TEST(RepeatedRuns, EachRunOfASessionPlaysAsAFreshProcessPlaysIt) {
    // A coarse frame time keeps this cheap and makes each frame's physics step count more;
    // uneven frames come from a sequence that each run must start again.
    for (const std::vector<std::string>& frameTimes :
         {std::vector<std::string>{"--dt", "0.05"},
          std::vector<std::string>{"--dt", "0.05", "--dt-jitter", "0.5"}}) {
        SCOPED_TRACE(frameTimes.size() > 2 ? "uneven frames" : "even frames");
        TempDir tmp("repeat");
        const fs::path session = tmp.path() / "session", step = tmp.path() / "step";
        // Diamonds to spend: the shop's upgrades change the hole from run to run.
        for (const fs::path& d : {session, step}) {
            GameProcess made({"--headless", "--frames", "1", "--data-dir", d.string()}, tmp.path());
            ASSERT_EQ(made.wait(), 0) << made.stderrText();
            Db db(d / "prefs.sqlite");
            ASSERT_TRUE(db.exec("INSERT OR REPLACE INTO int_prefs VALUES('NbDiams', 2200)"))
                << db.error();
        }
        const int runs = lightMode() ? 3 : 5;
        const std::vector<std::string> all = play(session, tmp.path(), runs, frameTimes);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(runs));
        // The same store, one process per run.
        for (int k = 0; k < runs; ++k) {
            const std::vector<std::string> one = play(step, tmp.path(), 1, frameTimes);
            ASSERT_EQ(one.size(), 1u);
            EXPECT_EQ(one[0], all[static_cast<std::size_t>(k)]) << "run " << k + 1;
        }
    }
}

}  // namespace
}  // namespace reliability
