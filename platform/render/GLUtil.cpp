/*
 * Turns GLSL text into a linked OpenGL program and streams data into a buffer object. Building a
 * Program sends both stages through one compile step, which first adapts the source to the
 * platform; a failure there or at the link leaves the log in error_ and id_ at 0. Uploads renew
 * the buffer's storage and then fill it.
 */
#include "platform/render/GLUtil.h"

#include <glm/gtc/type_ptr.hpp>
#include <string_view>
#include <vector>

namespace pg::render {

// Under Emscripten the desktop version line is swapped for the ES 3.00 one plus default
// precisions, since ES fragment shaders have none for float. Text that does not begin with exactly
// that line is returned unchanged.
std::string gl::shaderSource(const char* source) {
#ifdef __EMSCRIPTEN__
    static constexpr std::string_view desktop = "#version 330 core\n";
    std::string_view text(source);
    if (text.substr(0, desktop.size()) == desktop)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
               std::string(text.substr(desktop.size()));
#endif
    return source;
}

namespace {

GLuint compile(GLenum kind, const char* text, std::string& error) {
    const std::string full = gl::shaderSource(text);
    const char* source = full.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

Program::Program(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error_);
    if (!v) return;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error_);
    if (!f) {
        glDeleteShader(v);
        return;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are just marked here; GL frees them with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error_ = std::string("link: ") + log;
        glDeleteProgram(p);
        return;
    }
    id_ = p;
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

void Program::set(const char* name, const Mat4& m) const {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void StreamBuffer::upload(GLenum target, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer_.id);
    if (bytes > capacity_) {
        // Grows by half again: 1000 bytes reserve 1500.
        capacity_ = bytes + bytes / 2;
        glBufferData(target, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(target, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace pg::render
