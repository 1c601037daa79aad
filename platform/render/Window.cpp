#include "platform/render/Window.h"

#include <unistd.h>

#include "platform/render/GL.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#if __has_include(<X11/Xlib.h>) && !defined(__EMSCRIPTEN__)
#include <X11/Xlib.h>
#define PITGOBBLER_HAVE_X11 1
#endif

namespace pg::render {

#if PITGOBBLER_HAVE_X11
namespace {
// Xlib's own handler for a lost display connection calls exit() from inside whatever call
// noticed it, in the middle of a frame: static destructors then tear down the scene under
// the running loop (a double free), and the GL driver talks to the dead display on the way.
// Every save is already durable when it returns, so the game stops at once instead.
int displayLost(Display*) {
    static const char message[] =
        "pitgobbler: the display went away; the game stops (saved progress is kept)\n";
    [[maybe_unused]] ssize_t written = ::write(2, message, sizeof message - 1);
    _exit(Window::displayLostExitCode);
}
}  // namespace
#endif

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string& error) {
#ifdef __EMSCRIPTEN__
    // Under Node there is no page, and SDL's browser video would throw on the first use of
    // one: that is no display.
    if (!EM_ASM_INT({ return typeof document != "undefined"; })) {
        error = "no page to draw in (outside a browser only --headless runs)";
        return nullptr;
    }
#endif
    if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A touch must not also arrive as a synthesised mouse press.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver ? driver : "";
    // Without a display SDL falls back to drivers that show nothing: that is no window.
    if (!config.offscreen &&
        (driverName == "offscreen" || driverName == "dummy" || driverName == "evdev")) {
        error = "no display (SDL found only its '" + driverName + "' video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
#if PITGOBBLER_HAVE_X11
    if (driverName == "x11") XSetIOErrorHandler(&displayLost);
#endif
    std::unique_ptr<Window> w(new Window());
    w->offscreen_ = config.offscreen;
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.offscreen) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version()) +
                "; 3.3 is needed";
        return nullptr;
    }
#endif
    if (!config.offscreen) SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w > 0 ? w : width();
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h > 0 ? h : height();
}
double Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return mode.refresh_rate > 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
}
void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

namespace {

bool mapKey(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_p:
            out = Key::P;
            return true;
        case SDLK_m:
            out = Key::M;
            return true;
        case SDLK_f:
            out = Key::F;
            return true;
        case SDLK_ESCAPE:
            out = Key::Escape;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_RETURN:
            out = Key::Enter;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_F3:
            out = Key::F3;
            return true;
        default:
            return false;
    }
}

}  // namespace

void WindowInput::poll(InputState& state) {
    state = InputState{};
    const float h = static_cast<float>(window_.height());
    const float w = static_cast<float>(window_.width());
    bool wasHeld = mouseHeld_ || touchHeld_;
    bool pressed = false, released = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (eventHook) eventHook(e, eventHookContext);
        switch (e.type) {
            case SDL_QUIT:
                state.quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                // A minimised window counts as one without focus: not every window manager
                // takes the focus away when it minimises.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    state.focusLost = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    state.focusGained = true;
#ifdef __EMSCRIPTEN__
                // A page the player left (another tab, the phone's home screen) is hidden:
                // it counts as a window without focus, which a browser does not always
                // report on its own.
                if (e.window.event == SDL_WINDOWEVENT_HIDDEN) state.focusLost = true;
                if (e.window.event == SDL_WINDOWEVENT_SHOWN) state.focusGained = true;
#endif
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) {
                    Key k;
                    if (mapKey(e.key.keysym.sym, k)) state.keyDown[static_cast<int>(k)] = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                position_ =
                    Vec2(static_cast<float>(e.button.x), h - static_cast<float>(e.button.y));
                if (!mouseHeld_ && !touchHeld_) pressed = true;
                mouseHeld_ = true;
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                position_ =
                    Vec2(static_cast<float>(e.button.x), h - static_cast<float>(e.button.y));
                if (mouseHeld_ && !touchHeld_) released = true;
                mouseHeld_ = false;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || touchHeld_) break;
                position_ =
                    Vec2(static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (touchHeld_) break;
                finger_ = e.tfinger.fingerId;
                touchHeld_ = true;
                position_ = Vec2(e.tfinger.x * w, (1.0f - e.tfinger.y) * h);
                if (!mouseHeld_) pressed = true;
                break;
            case SDL_FINGERMOTION:
                if (touchHeld_ && e.tfinger.fingerId == finger_)
                    position_ = Vec2(e.tfinger.x * w, (1.0f - e.tfinger.y) * h);
                break;
            case SDL_FINGERUP:
                if (!touchHeld_ || e.tfinger.fingerId != finger_) break;
                touchHeld_ = false;
                position_ = Vec2(e.tfinger.x * w, (1.0f - e.tfinger.y) * h);
                if (!mouseHeld_) released = true;
                break;
            default:
                break;
        }
    }
    // Focus lost with the button down: the release may never arrive.
    if (state.focusLost && (mouseHeld_ || touchHeld_)) {
        mouseHeld_ = touchHeld_ = false;
        released = true;
    }
    bool pendingUp = pendingUp_;
    pendingUp_ = false;
    state.pointerHeld = mouseHeld_ || touchHeld_;
    state.pointerDown = pressed && !wasHeld;
    state.pointerUp = (released && wasHeld) || (pendingUp && !state.pointerHeld);
    // A press and release within one frame is still a tap: down and held in this frame,
    // up in the next.
    if (state.pointerDown && !state.pointerHeld) {
        state.pointerHeld = true;
        pendingUp_ = true;
    }
    state.pointerPosition = position_;
}

}  // namespace pg::render
