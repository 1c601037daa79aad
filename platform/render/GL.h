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

// GPU timer queries: whether the context has them, and the calls (no-ops without).
#ifdef __EMSCRIPTEN__
// WebGL 2 has no timer queries in its core; frames are timed to completion instead.
inline constexpr bool kTimerQueries = false;
inline void clearDepth(float depth) {
    glClearDepthf(depth);
}
inline bool timerReady(GLuint) {
    return false;
}
inline GLuint64 timerNanoseconds(GLuint) {
    return 0;
}
inline void beginTimer(GLuint) {}
inline void endTimer() {}
#else
inline constexpr bool kTimerQueries = true;
inline void clearDepth(float depth) {
    glClearDepth(depth);
}
inline bool timerReady(GLuint query) {
    GLint ready = 0;
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
    return ready != 0;
}
inline GLuint64 timerNanoseconds(GLuint query) {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    return ns;
}
inline void beginTimer(GLuint query) {
    glBeginQuery(GL_TIME_ELAPSED, query);
}
inline void endTimer() {
    glEndQuery(GL_TIME_ELAPSED);
}
#endif

// The renderer's shaders are written once, for "#version 330 core". GLSL ES 3.00 takes the
// same bodies given its own version line and default precisions.
std::string shaderSource(const char* source);

}  // namespace pg::render::gl
