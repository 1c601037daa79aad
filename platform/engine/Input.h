#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace pg {

enum class Key : int { P, M, F, Escape, Space, Enter, Left, Right, F3, Count };

// What the input source reports for one frame. Pointer positions are screen pixels with
// the origin at the bottom-left corner, y up.
struct InputState {
    bool pointerHeld = false;  // primary pointer button (left mouse button or a touch)
    bool pointerDown = false;  // went down in this frame
    bool pointerUp = false;    // went up in this frame
    Vec2 pointerPosition{0.0f};
    bool keyDown[static_cast<int>(Key::Count)] = {};
    bool quitRequested = false;
    bool focusLost = false;  // the window lost focus in this frame
    bool focusGained = false;
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Fills the state of the frame that begins now.
    virtual void poll(InputState& state) = 0;
};

// Input for tests and headless runs. Presses and taps take effect at the next poll; a
// per-frame script may set the pointer itself (autoplay does).
class ScriptedInput : public InputSource {
  public:
    void poll(InputState& state) override;

    void press(Vec2 position);  // held from the next frame until release()
    void moveTo(Vec2 position);
    void release();
    void tap(Vec2 position);  // down and held for one frame, then up
    void pressKey(Key k);     // down for one frame
    bool held() const { return held_; }

    // Called at every poll (with the number of earlier polls) before the queued presses
    // are applied.
    std::function<void(std::uint64_t frame, ScriptedInput&)> script;

  private:
    bool held_ = false;
    bool downPending_ = false;
    bool upPending_ = false;
    bool tapPending_ = false;
    bool releaseNext_ = false;
    std::uint64_t polls_ = 0;
    Vec2 position_{0.0f};
    std::vector<Key> keys_;
};

// The engine's view of this frame's input.
class Input {
  public:
    // "Fire1" is the primary pointer button.
    static bool getButton(const std::string& name);
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mousePosition();
    static bool getKeyDown(Key k);

    // Engine side.
    static void setState(const InputState& s) { state_ = s; }
    static const InputState& state() { return state_; }
    // A UI button that took this frame's press hides it from the game.
    static void consumePointer() {
        state_.pointerDown = false;
        state_.pointerHeld = false;
    }

  private:
    static inline InputState state_{};
};

}  // namespace pg
