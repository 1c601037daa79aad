#pragma once
// Small owners of OpenGL objects and the shader compiler. Every object is released by its
// owner's destructor; the GL context must be current.
#include <string>
#include <utility>

#include "platform/engine/Math.h"
#include "platform/render/GL.h"

namespace pg::render {

class Program {
  public:
    Program() = default;
    // Compiles and links; on failure `ok()` is false and `error()` says why.
    Program(const char* vertexSource, const char* fragmentSource);
    ~Program();
    Program(Program&& o) noexcept { *this = std::move(o); }
    Program& operator=(Program&& o) noexcept {
        std::swap(id_, o.id_);
        std::swap(error_, o.error_);
        return *this;
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool ok() const { return id_ != 0; }
    const std::string& error() const { return error_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void set(const char* name, float v) const { glUniform1f(uniform(name), v); }
    void set(const char* name, int v) const { glUniform1i(uniform(name), v); }
    void set(const char* name, Vec2 v) const { glUniform2f(uniform(name), v.x, v.y); }
    void set(const char* name, Vec3 v) const { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, Vec4 v) const { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const Mat4& m) const;

  private:
    GLuint id_ = 0;
    std::string error_;
};

struct Buffer {
    GLuint id = 0;
    Buffer() { glGenBuffers(1, &id); }
    ~Buffer() { glDeleteBuffers(1, &id); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
};

struct VertexArray {
    GLuint id = 0;
    VertexArray() { glGenVertexArrays(1, &id); }
    ~VertexArray() { glDeleteVertexArrays(1, &id); }
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;
};

// A growable stream buffer: the whole content is replaced every frame.
class StreamBuffer {
  public:
    void upload(GLenum target, const void* data, std::size_t bytes);
    GLuint id() const { return buffer_.id; }

  private:
    Buffer buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace pg::render
