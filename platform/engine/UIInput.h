#pragma once
// Taps on interface buttons. The canvas (540 x 960, origin bottom-left, y up) is drawn on
// the screen at one uniform scale that fits it inside the screen, centred; pointer
// positions map back through the same fit. A press that lands on an active, interactable
// button is the button's: its `onClick` runs in the frame of the press, and the game does
// not see that press (nor the pointer held after it) until the pointer is released.
#include <cstdint>

#include "platform/engine/Math.h"

namespace pg {

class Scene;
class UIButton;

struct CanvasFit {
    float scale = 1.0f;
    Vec2 offset{0.0f};  // screen pixels of the canvas origin

    static CanvasFit forScreen(int screenWidth, int screenHeight);
    Vec2 toCanvas(Vec2 screenPixels) const { return (screenPixels - offset) / scale; }
    Vec2 toScreen(Vec2 canvas) const { return canvas * scale + offset; }
};

class UIInput {
  public:
    // The button drawn on top at a canvas point, or null.
    static UIButton* buttonAt(Scene& scene, Vec2 canvasPoint);
    // Engine side, once per frame after the input poll: gives this frame's press to the
    // button under it and hides the pointer from the game while that press lasts.
    static void dispatch(Scene& scene);
    static void reset() { pressOwned_ = false; }
    // Presses taken by buttons with an action since the program started: the sound layer
    // plays a click for each new one, so no button needs a sound call of its own. A button
    // without an action (a shade that only keeps presses from the game) is silent.
    static std::uint64_t clicks() { return clicks_; }

  private:
    static inline bool pressOwned_ = false;
    static inline std::uint64_t clicks_ = 0;
};

}  // namespace pg
