#pragma once
// Draw calls of the 3D pass per frame, counted by the OpenGL renderer on an offscreen
// window while the game plays the given level (the window of play the frame benchmarks
// time, from its start).
#include <optional>
#include <string>

namespace bench {

// The mean over a stretch of play (and the most in one frame in `most`), or nothing, with
// the reason in `why`, when no count can be had.
std::optional<double> drawCallsPerFrame(int level, std::string& why, int* most = nullptr);

}  // namespace bench
