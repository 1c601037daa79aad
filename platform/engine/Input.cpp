/*
 * Turns queued pointer and key requests into one frame's InputState, and answers queries about the
 * current frame. The queueing methods only record requests; poll() runs the script first, so what
 * it queues counts in the same frame, then builds the state afresh. The Input queries read a
 * shared state that changes only through setState() and consumePointer(), so a poll shows there
 * once its result is handed over.
 */
#include "platform/engine/Input.h"

namespace pg {

void ScriptedInput::poll(InputState& state) {
    if (script) script(polls_, *this);
    ++polls_;
    state = InputState{};
    // Releases come before presses, so the releaseNext_ a tap sets below waits for the following
    // poll: down and held in poll n, up in poll n + 1.
    if (releaseNext_ || upPending_) {
        releaseNext_ = upPending_ = false;
        if (held_) state.pointerUp = true;
        held_ = false;
    }
    if (downPending_) {
        downPending_ = false;
        state.pointerDown = true;
        held_ = true;
        if (tapPending_) {
            tapPending_ = false;
            releaseNext_ = true;
        }
    }
    state.pointerHeld = held_;
    state.pointerPosition = position_;
    for (Key k : keys_) state.keyDown[static_cast<int>(k)] = true;
    keys_.clear();
}

void ScriptedInput::press(Vec2 position) {
    position_ = position;
    downPending_ = true;
}
void ScriptedInput::moveTo(Vec2 position) {
    position_ = position;
}
void ScriptedInput::release() {
    upPending_ = true;
}
void ScriptedInput::tap(Vec2 position) {
    press(position);
    tapPending_ = true;
}
void ScriptedInput::pressKey(Key k) {
    keys_.push_back(k);
}

bool Input::getButton(const std::string& name) {
    return name == "Fire1" ? state_.pointerHeld : false;
}
bool Input::getMouseButton(int button) {
    return button == 0 && state_.pointerHeld;
}
bool Input::getMouseButtonDown(int button) {
    return button == 0 && state_.pointerDown;
}
bool Input::getMouseButtonUp(int button) {
    return button == 0 && state_.pointerUp;
}
Vec2 Input::mousePosition() {
    return state_.pointerPosition;
}
bool Input::getKeyDown(Key k) {
    return state_.keyDown[static_cast<int>(k)];
}

}  // namespace pg
