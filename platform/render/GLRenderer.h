#pragma once
// The OpenGL 3.3 renderer. One frame: the 3D pass into an off-screen image at the render
// resolution (`Screen::renderWidth/Height`, scaled to the window), then the interface pass
// at the window's full resolution, then any requested capture, then the buffer swap.
//
// The 3D pass draws every visible mesh renderer instanced, one draw per (mesh, sub-mesh,
// material, hole side) group; the hole mask writes the stencil so that renderers marked
// `outsideHole` leave an opening, through which dark inner walls show.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace pg::render {

class Window;

struct RenderStats {
    int drawCalls3D = 0;  // every draw call of the 3D pass
    int meshBatches = 0;  // of which instanced mesh groups
    int instances = 0;    // mesh renderers drawn (after culling)
    int culled = 0;       // mesh renderers outside the view
    long long triangles = 0;
    int particles = 0;
    int uiDrawCalls = 0;  // interface pass, not part of the 3D count
    int renderWidth = 0, renderHeight = 0;
};

class GLRenderer : public Renderer {
  public:
    struct Options {
        std::string fontDir;  // empty: the system's Comfortaa folder
        int msaaSamples = 4;
    };
    // The window's context must be current. Installs itself as the screen-capture handler
    // for its lifetime. Throws std::runtime_error when a shader does not build.
    GLRenderer(Window& window, Options options);
    explicit GLRenderer(Window& window);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    void render(Scene& scene) override;
    const RenderStats& stats() const;
    bool usingFallbackFont() const;
    // Result of the last capture written after a render: true when the PNG was written.
    bool lastCaptureWritten() const;
    const std::string& lastCapturePath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pg::render
