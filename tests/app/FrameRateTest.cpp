// The same game at any frame rate: the real program, headless, at the frame times of the
// phones it is for (30 to 144 Hz) and with uneven frames. The full sweep (20 autoplay
// levels at every frame time) is scripts/sweep-frame-times.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/GameProcess.h"

namespace fs = std::filesystem;

namespace {

struct Play {
    const char* frameTime;  // --dt
    double jitter;          // --dt-jitter
    bool autoplay;
    int runs;
    bool light;  // also played in the light (sanitizer) pass
};

struct Played {
    std::string command;
    FILE* pipe = nullptr;
    std::vector<nlohmann::json> lines;
    int exitCode = -1;
};

std::string commandFor(const Play& p, const fs::path& dataDir) {
    std::ostringstream c;
    c << PITGOBBLER_BINARY << " --headless --summary --dt " << p.frameTime << " --runs " << p.runs
      << " --data-dir " << dataDir.string();
    if (p.jitter > 0.0) c << " --dt-jitter " << p.jitter;
    if (p.autoplay) c << " --autoplay";
    return c.str();
}

void finish(Played& p) {
    std::array<char, 4096> buf{};
    std::string out;
    while (std::fgets(buf.data(), buf.size(), p.pipe)) out += buf.data();
    const int status = ::pclose(p.pipe);
    p.pipe = nullptr;
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) p.lines.push_back(nlohmann::json::parse(line));
}

// Plays every case from a fresh store, a few processes at a time.
std::vector<Played> playAll(const std::vector<Play>& plays, const fs::path& root) {
    std::vector<Played> out(plays.size());
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t first = 0; first < plays.size(); first += kAtOnce) {
        const std::size_t last = std::min(plays.size(), first + kAtOnce);
        for (std::size_t i = first; i < last; ++i) {
            out[i].command = commandFor(plays[i], root / std::to_string(i));
            out[i].pipe = ::popen((out[i].command + " 2>/dev/null").c_str(), "r");
        }
        for (std::size_t i = first; i < last; ++i)
            if (out[i].pipe) finish(out[i]);
    }
    return out;
}

TEST(FrameRate, NoInputLosesLevelOneAndTheAutoplayWinsAtEveryFrameTime) {
    const bool light = reliability::lightMode();
    // Fewer autoplay levels where a level costs the most frames (1/144 s) or plays the
    // fewest (1/30 s is where a frame-counted rate shows the most).
    const std::vector<Play> table = {
        {"0.0333333333", 0, false, 1, true},   {"0.0222222222", 0, false, 1, false},
        {"0.0166666667", 0, false, 1, false},  {"0.0111111111", 0, false, 1, false},
        {"0.0083333333", 0, false, 1, false},  {"0.0069444444", 0, false, 1, true},
        {"0.0166666667", 0.5, false, 1, true}, {"0.0069444444", 0.5, false, 1, false},
        {"0.0333333333", 0, true, 3, true},    {"0.0222222222", 0, true, 2, false},
        {"0.0166666667", 0, true, 1, false},   {"0.0111111111", 0, true, 2, false},
        {"0.0083333333", 0, true, 1, false},   {"0.0069444444", 0, true, 1, false},
        {"0.0166666667", 0.5, true, 2, true},
    };
    std::vector<Play> plays;
    for (const Play& p : table)
        if (!light || p.light) plays.push_back(p);

    const fs::path root =
        fs::temp_directory_path() / ("pg-frame-rate-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::vector<Played> played = playAll(plays, root);
    fs::remove_all(root);

    int idleSwallowed = -1, autoplaySwallowed = -1;  // level 1 of the first case of each kind
    for (std::size_t i = 0; i < plays.size(); ++i) {
        const Play& p = plays[i];
        const Played& r = played[i];
        SCOPED_TRACE(r.command);
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(p.runs));
        for (int k = 0; k < p.runs; ++k) {
            const nlohmann::json& j = r.lines[static_cast<std::size_t>(k)];
            // Without input every run is level 1 again, lost before the finish.
            EXPECT_EQ(j["level"], p.autoplay ? k + 1 : 1) << j.dump();
            EXPECT_EQ(j["result"], p.autoplay ? "level_complete" : "game_over") << j.dump();
        }
        // Level 1 swallows about as much at every frame time. The autoplay's choices of lane
        // turn on small differences, so its level-1 count scatters a few percent even
        // between nearby frame times; a frame-counted rate moves it far more.
        const int swallowed = r.lines.front()["swallowed"].get<int>();
        int& reference = p.autoplay ? autoplaySwallowed : idleSwallowed;
        if (reference < 0) reference = swallowed;
        EXPECT_NEAR(swallowed, reference, reference * (p.autoplay ? 0.12 : 0.05)) << "level 1";
    }
}

}  // namespace
