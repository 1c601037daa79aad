#pragma once
// The OpenGL entry points of the renderer: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. The renderer keeps to the calls both have; the
// few that differ are wrapped here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace pg::render::gl {

#ifdef __EMSCRIPTEN__
// WebGL 2 has no timer queries in its core; frames are timed to completion instead.
inline constexpr bool kTimerQueries = false;
inline void clearDepth(float depth) { glClearDepthf(depth); }
#else
inline constexpr bool kTimerQueries = true;
inline void clearDepth(float depth) { glClearDepth(depth); }
#endif

// The renderer's shaders are written once, for "#version 330 core". GLSL ES 3.00 takes the
// same bodies given its own version line and default precisions.
std::string shaderSource(const char* source);

}  // namespace pg::render::gl
