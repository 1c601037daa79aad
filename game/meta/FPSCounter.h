#pragma once
// A frames-per-second readout in the top-left corner, refreshed once a second by a
// repeating timer (on scaled time, so it holds still while the game is frozen) and drawn
// in the immediate-mode pass.
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GUI.h"

namespace game {

class FPSCounter : public pg::BehaviourT<FPSCounter> {
public:
    std::string fps;
    int previousFrame = 0;
    bool showGUI = true;
    int guiOffset = 0;

    void start() override;
    void onGUI() override;
    void UpdateFPS();

    // `frames` as "00.00": at least two digits before the point, two after.
    static std::string format(int frames);
    // The readout's box on a screen of `width` x `height` pixels, in slot `offset`.
    static pg::GUIRect box(int width, int height, int offset);
};

}  // namespace game
