#pragma once
// The SDL2 window with its OpenGL 3.3 core context, and the input source that turns the
// window's events into the engine's input state.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/engine/Input.h"

namespace pg::render {

struct WindowConfig {
    std::string title = "Pit Gobbler";
    int width = 540;  // in window units (points on a high-DPI display)
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    // No display: SDL's offscreen driver renders through EGL into a hidden surface.
    bool offscreen = false;
    bool vsync = true;
};

// Owns SDL's video subsystem, the window and the GL context for its lifetime. Creating
// it makes the context current.
class Window {
  public:
    // Returns null and fills `error` when SDL, the window or a 3.3 core context cannot be
    // had.
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string& error);
    // The process ends with this code, after one line on stderr, when the connection to the
    // display breaks under a running game (an X server that quits, a session that ends).
    static constexpr int displayLostExitCode = 5;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }
    // Window size in window units: the space of the pointer and of `pg::Screen`.
    int width() const;
    int height() const;
    // Framebuffer size in pixels (larger than the window size on a high-DPI display).
    int drawableWidth() const;
    int drawableHeight() const;
    void swap();
    // Refresh rate of the display the window is on, in hertz; 0 when it does not say.
    double refreshRate() const;
    bool offscreen() const { return offscreen_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool offscreen_ = false;
};

// Input from the window: the left mouse button and touches are the primary pointer (a
// touch uses the first finger down until it lifts); positions are converted to window
// units with the origin at the bottom-left. Keys P, M, F, Escape, Space, Enter, arrows.
class WindowInput : public InputSource {
  public:
    explicit WindowInput(Window& window) : window_(window) {}
    void poll(InputState& state) override;
    // Called with every SDL event before it is interpreted (the interface library's hook).
    void (*eventHook)(const SDL_Event&, void*) = nullptr;
    void* eventHookContext = nullptr;

  private:
    Window& window_;
    bool mouseHeld_ = false;
    bool touchHeld_ = false;
    bool pendingUp_ = false;
    SDL_FingerID finger_ = 0;
    Vec2 position_{0.0f};
};

}  // namespace pg::render
