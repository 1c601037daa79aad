/*
 * Checks how mouse, finger, key, focus and quit events turn into the pointer, key and window flags
 * of a pg::InputState. The fixture opens an offscreen window of 540 by 960, and hand-made SDL
 * events go into SDL's queue. A call to poll() then lets WindowInput read them into a fresh state
 * for the test to compare. A poll stands for one frame, so what matters is which events lie
 * between two polls.
 */
#include <gtest/gtest.h>

#include "platform/render/Window.h"

namespace {

// Events pushed into SDL's queue reach the input source as they would from a real window.
class WindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pg::render::WindowConfig cfg;
        cfg.offscreen = true;
        cfg.width = 540;
        cfg.height = 960;
        window_ = pg::render::Window::create(cfg, error_);
        // Skipping here leaves the test body unrun, but TearDown still runs and resets two
        // pointers that may both be null.
        if (!window_) GTEST_SKIP() << error_;
        input_ = std::make_unique<pg::render::WindowInput>(*window_);
        // The first poll throws away whatever opening the window put in the queue, so a test sees
        // just the events it pushes itself.
        pg::InputState drain;
        input_->poll(drain);
    }
    // The input source was built on the window, so it goes first.
    void TearDown() override {
        input_.reset();
        window_.reset();
    }

    // Coordinates are SDL's own: pixels, with y counted down from the top edge.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(window_->handle());
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(window_->handle());
        }
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1, again with y downwards.
    void finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    pg::InputState poll() {
        // The state starts empty on each call, so a pointerHeld that stays true without a new
        // event must come from what input_ remembers.
        pg::InputState s;
        input_->poll(s);
        return s;
    }

    std::string error_;
    std::unique_ptr<pg::render::Window> window_;
    std::unique_ptr<pg::render::WindowInput> input_;
};

TEST_F(WindowInputTest, LeftButtonIsThePrimaryPointerWithTheOriginBottomLeft) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 900);
    pg::InputState s = poll();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 100.0f);
    // The y axis is flipped: 960 - 900 = 60.
    EXPECT_FLOAT_EQ(s.pointerPosition.y, 60.0f);

    mouse(SDL_MOUSEMOTION, 300, 100);
    s = poll();
    EXPECT_FALSE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FLOAT_EQ(s.pointerPosition.y, 860.0f);

    mouse(SDL_MOUSEBUTTONUP, 300, 100);
    s = poll();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);

    // Other buttons are not the pointer.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    s = poll();
    EXPECT_FALSE(s.pointerDown);
    EXPECT_FALSE(s.pointerHeld);
}

TEST_F(WindowInputTest, APressAndReleaseInOneFrameIsStillATap) {
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    mouse(SDL_MOUSEBUTTONUP, 270, 480);
    pg::InputState s = poll();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    // The release is held back to the next poll, so a frame never shows a tap as already over.
    EXPECT_FALSE(s.pointerUp);
    s = poll();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
    s = poll();
    EXPECT_FALSE(s.pointerUp);
}

TEST_F(WindowInputTest, TheFirstFingerIsThePointerUntilItLifts) {
    finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7);
    pg::InputState s = poll();
    EXPECT_TRUE(s.pointerDown);
    // Fractions become window pixels: 0.5 * 540 = 270, and y is flipped as (1 - 0.25) * 960 = 720.
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 270.0f);
    EXPECT_FLOAT_EQ(s.pointerPosition.y, 720.0f);

    finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8);  // a second finger is ignored
    finger(SDL_FINGERMOTION, 0.25f, 0.5f, 7);
    s = poll();
    EXPECT_FALSE(s.pointerDown);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 135.0f);
    EXPECT_FLOAT_EQ(s.pointerPosition.y, 480.0f);

    finger(SDL_FINGERUP, 0.9f, 0.9f, 8);
    // Finger 8 was never the pointer, so its lift must not end the hold of finger 7.
    EXPECT_TRUE(poll().pointerHeld);
    finger(SDL_FINGERUP, 0.25f, 0.5f, 7);
    s = poll();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
}

TEST_F(WindowInputTest, KeysFocusAndQuitArrive) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_p;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_m;
    SDL_PushEvent(&k);
    k.key.keysym.sym = SDLK_m;
    k.key.repeat = 1;  // a held key does not repeat
    SDL_PushEvent(&k);
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&f);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    pg::InputState s = poll();
    EXPECT_TRUE(s.keyDown[static_cast<int>(pg::Key::P)]);
    EXPECT_TRUE(s.keyDown[static_cast<int>(pg::Key::M)]);
    EXPECT_TRUE(s.focusLost);
    EXPECT_TRUE(s.quitRequested);
    s = poll();
    EXPECT_FALSE(s.keyDown[static_cast<int>(pg::Key::P)]);
    EXPECT_FALSE(s.focusLost);
}

TEST_F(WindowInputTest, LosingFocusWhileHeldReleasesThePointer) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    EXPECT_TRUE(poll().pointerHeld);
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No button-up event is pushed, so the release seen below comes from the loss of focus alone.
    SDL_PushEvent(&f);
    pg::InputState s = poll();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
}

}  // namespace
