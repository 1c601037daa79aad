#pragma once
// Follows the runs of a session from the active scene's game manager and its events: when
// each run begins, when it ends and how, for the headless restarts and the --summary lines.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

class RunTracker {
  public:
    // Call after every frame.
    void afterFrame();
    // The frame just played loaded a new run (its start screen).
    bool runStarted() const { return newRun_; }
    bool runEnded() const { return ended_; }
    long long framesSinceEnd() const { return framesSinceEnd_; }
    int endedRuns() const { return endedRuns_; }
    // Summary of the run in progress (result "unfinished" unless it ended).
    nlohmann::ordered_json summary() const;
    const std::vector<nlohmann::ordered_json>& finished() const { return finished_; }

  private:
    std::uint64_t manager_ = 0;  // object id: addresses are reused across runs
    bool newRun_ = false;
    bool ended_ = false;
    std::string result_ = "unfinished";
    long long frames_ = 0;
    long long framesSinceEnd_ = 0;
    int endedRuns_ = 0;
    nlohmann::ordered_json endSnapshot_;
    std::vector<nlohmann::ordered_json> finished_;
};

}  // namespace app
