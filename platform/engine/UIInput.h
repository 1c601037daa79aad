#pragma once
// Taps on interface buttons. A button is hit where it is drawn: in its `CanvasFit::rectOf`
// (UI.h), the canvas fit with its trees kept to the screen's edges. A press that lands on an
// active, interactable button is the button's: its `onClick` runs in the frame of the press, and
// the game does not see that press (nor the pointer held after it) until the pointer is released.
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/UI.h"

namespace pg {

class Scene;
class UIButton;

class UIInput {
  public:
    // The button drawn on top at a screen point (pixels, origin bottom-left, y up), or null.
    static UIButton* buttonAtScreen(Scene& scene, Vec2 screenPoint);
    // The same at a canvas point of the centred fit.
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
