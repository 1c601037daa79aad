#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Input.h"

namespace pg {

class Scene;

// Draws a frame: 3D pass, interface widgets, then the immediate-mode pass (which it runs
// through `Scene::runGUI`). The null renderer draws nothing.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void render(Scene& scene) = 0;
};

class NullRenderer : public Renderer {
  public:
    void render(Scene&) override {}
};

// The frame loop. One call of `frame` is one frame, in this order: input; pending scene
// load (creation steps); interface buttons take their presses; first-frame steps; fixed steps
// (behaviours, physics, triggers); per-frame steps; timed routines and tweens; the default entity
// world's simulation group; objects destroyed during the frame go; render.
class Engine {
  public:
    static void setInputSource(InputSource* s) { input_ = s; }
    static InputSource* inputSource() { return input_; }
    static void setRenderer(Renderer* r) { renderer_ = r; }
    static Renderer* renderer() { return renderer_; }
    // Hook for per-frame services that run after the routines (the tween engine).
    static void setLateHook(std::function<void()> fn) { lateHook_ = std::move(fn); }

    static void frame(float unscaledDt);
    // While paused (window without focus) frames keep polling and rendering, but no time
    // passes for the game and nothing of it runs.
    static void setPaused(bool p) { paused_ = p; }
    static bool paused() { return paused_; }

    // Tears down the scene, the worlds and the time: a clean slate for tests.
    static void shutdown();

    static constexpr int maxFixedStepsPerFrame = 5;

  private:
    static inline InputSource* input_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::function<void()> lateHook_;
    static inline double fixedAccumulator_ = 0.0;
    static inline bool paused_ = false;
};

}  // namespace pg
