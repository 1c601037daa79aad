/*
 * Plays a level with a real OpenGL renderer on a hidden window and averages the 3D draw calls it
 * reports per frame. Window, renderer and session are set up in that order, and a failure at any
 * stage yields a reason instead of a number.
 */
#include "bench/DrawCalls.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "bench/GameSession.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"

namespace bench {

std::unique_ptr<pg::render::Window> openOffscreenWindow(int width, int height, std::string& error) {
    pg::render::WindowConfig cfg;
    cfg.width = width;
    cfg.height = height;
    cfg.offscreen = true;
    cfg.resizable = false;
    cfg.vsync = false;
    return pg::render::Window::create(cfg, error);
}

namespace {
constexpr int kWarmupFrames = 30;
constexpr int kFrames = 240;
}  // namespace

std::optional<double> drawCallsPerFrame(int level, std::string& why, int* most) {
    std::string error;
    std::unique_ptr<pg::render::Window> window = openOffscreenWindow(540, 960, error);
    if (!window) {
        why = "no offscreen window: " + error;
        return std::nullopt;
    }
    // Declared after the window so that it is destroyed before it.
    std::unique_ptr<pg::render::GLRenderer> gl;
    try {
        // Today's full look, whatever the machine: the shadows' draw is counted.
        pg::render::GLRenderer::Options options;
        options.quality = pg::render::Quality::High;
        gl = std::make_unique<pg::render::GLRenderer>(*window, options);
    } catch (const std::exception& e) {
        why = std::string("no renderer: ") + e.what();
        return std::nullopt;
    }
    double total = 0.0;
    int frames = 0, peak = 0;
    {
        // The inner scope ends the session, whose destructor detaches the renderer from the
        // engine, while `gl` is still alive.
        GameSession session({level, -1, true});
        session.loadAndWarmUp(kWarmupFrames);
        // Attached only now, so the warm-up frames run on the null renderer.
        session.setRenderer(gl.get());
        // Play may end early; the mean then divides by the frames actually stepped.
        for (int i = 0; i < kFrames && session.playing(); ++i) {
            session.step();
            const int calls = gl->stats().drawCalls3D;
            total += calls;
            peak = std::max(peak, calls);
            ++frames;
        }
    }
    // Also guards the division below; `most` stays unwritten on failure.
    if (frames == 0) {
        why = "play did not start";
        return std::nullopt;
    }
    if (most) *most = peak;
    return total / frames;
}

}  // namespace bench
