#pragma once
// A built-in player for demos and tests. It plays through the real input path: each frame
// it holds the scripted pointer over the ground where it wants the ball to go, and the
// game's steering raycast does the rest.
#include <vector>

#include "game/level/LevelLayout.h"
#include "platform/engine/Input.h"

namespace app {

class Autoplay {
  public:
    // Chooses this frame's pointer; call before the frame polls the input.
    void drive(pg::ScriptedInput& input);

  private:
    float targetX_ = game::layout::kStreetCentreX;
    bool holding_ = false;
    int lane_ = -1;
    struct Item {
        float x, z, value;
    };
    std::vector<Item> items_;
};

// The plainest player: it holds the pointer at `point` while a run is played (so the hole
// keeps to the line under that point) and lets go between runs.
void holdAt(pg::ScriptedInput& input, pg::Vec2 point);

}  // namespace app
