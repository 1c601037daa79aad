#pragma once
// Analytics client: progression events appended durably to a local outbox
// ("<dataDir>/analytics.sqlite", table events). No network. A failure to write prints one
// line on stderr and never stops the game.
#include <optional>
#include <string>
#include <vector>

namespace pg {

enum class ProgressionStatus { Start, Complete, Fail };

class Analytics {
  public:
    // Where the outbox lives; "" keeps events in memory only (tests, benchmarks).
    static void configure(const std::string& dataDir);
    static void initialize();
    static bool isInitialized();
    static void progressionEvent(ProgressionStatus status, const std::string& progression1,
                                 const std::string& progression2,
                                 std::optional<int> score = std::nullopt);
    static int eventCount();  // events written since configure
    struct Event {
        ProgressionStatus status;
        std::string progression1, progression2;
        std::optional<int> score;
    };
    // The latest events of this process (at most 64), for tests and the runner.
    static std::vector<Event> recentEvents();
    static void shutdown();
};

}  // namespace pg
