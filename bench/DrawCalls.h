#pragma once
// Draw calls of the 3D pass per frame, counted by the OpenGL renderer on an offscreen
// window while the game plays the given level.
#include <optional>
#include <string>

namespace bench {

// The mean over a stretch of play, or nothing (with the reason in `why`) when no count
// can be had.
std::optional<double> drawCallsPerFrame(int level, std::string& why);

}  // namespace bench
