#pragma once
// The OpenGL 3.3 renderer. One frame: the 3D pass at the render resolution, then the
// interface pass at the window's full resolution, then any requested capture, then the
// buffer swap.
//
// The render resolution is the fraction of the window the game asked for
// (`Screen::renderWidth/Height` against the display size it was asked for, so that it
// follows the window when that is resized) times the quality rung's scale. With
// multisampling the 3D pass draws into a multisampled image that is resolved and scaled to
// the window; without it into a plain image scaled to the window (at a blocky rung a whole
// fraction of it, copied without filtering) or, at the window's own size, straight into the
// window. At `Quality::Auto` the renderer times its own frames and moves along the quality
// ladder (AdaptiveQuality.h) to keep to the display's refresh rate; its cheapest rungs draw
// meshes' coarse stand-ins. The interface is laid out while the 3D image is rasterised.
//
// The 3D pass draws every visible mesh renderer instanced, one draw per (mesh, sub-mesh,
// material, cut or not) group; stencil cut-outs write the stencil so that renderers marked
// `cuttable` leave an opening, through which each cut-out's inside shows. On a software
// rasteriser the pass is flushed every few thousand opaque triangles and after the 3D
// image, so that its threads rasterise while this thread prepares what follows.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/AdaptiveQuality.h"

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
    int samples = 0;      // multisampling of the 3D image; 0 is none
    int qualityRung = 0;  // on AdaptiveQuality's ladder
};

class GLRenderer : public Renderer {
  public:
    struct Options {
        std::string fontDir;  // empty: the system's Comfortaa folder
        Quality quality = Quality::Auto;
        // Frames per second to keep to at `Quality::Auto`; 0: the display's refresh rate
        // (60 when it does not say).
        double refreshHz = 0.0;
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
    void setQuality(Quality quality);
    Quality quality() const;
    // The frame rate `Quality::Auto` keeps to.
    double targetRefreshHz() const;
    bool usingFallbackFont() const;
    // Result of the last capture written after a render: true when the PNG was written.
    bool lastCaptureWritten() const;
    const std::string& lastCapturePath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pg::render
