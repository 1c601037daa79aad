#pragma once
// What the page shows of the session to scripts that watch it (window.pitgobbler.status):
// the level, how the run stands, the score, where the hole is in the world and on the
// screen, and the frame count. Read from the active scene; nothing of the game changes.
#include <cstdint>

namespace app {

class PageStatus {
  public:
    // Call after each frame of the session (`frame` counts them from 1).
    void afterFrame(long long frame);

  private:
    std::uint64_t manager_ = 0;  // object id of the run's game manager
    int runs_ = 0;               // runs begun in this session
};

}  // namespace app
