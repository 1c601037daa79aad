#pragma once
// Draw calls of the 3D pass per frame, counted by the OpenGL renderer on an offscreen
// window while the game plays the given level (the window of play the frame benchmarks
// time, from its start).
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Window.h"

namespace bench {

// A hidden window of `width` x `height` on SDL's offscreen driver (Mesa's EGL: no display
// needed), without vsync, for the renderer benchmarks; null with the reason in `error`.
std::unique_ptr<pg::render::Window> openOffscreenWindow(int width, int height, std::string& error);

// The mean over a stretch of play (and the most in one frame in `most`), or nothing, with
// the reason in `why`, when no count can be had.
std::optional<double> drawCallsPerFrame(int level, std::string& why, int* most = nullptr);

}  // namespace bench
