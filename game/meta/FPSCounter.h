#pragma once
// The frame-rate readout, a developer aid: frames drawn per second of real (unscaled)
// time, in a small box in the bottom-left corner of the screen, clear of the game's own
// interface. Hidden unless `shown` (the --show-fps flag; F3 toggles it). It measures
// whether shown or not, so that it reads true from the moment it appears.
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GUI.h"

namespace game {

// Frames per second over windows of about half a second. The first frame gives a figure
// at once (one over its length); each window that fills replaces it.
class FrameRateMeter {
  public:
    static constexpr double kWindowSeconds = 0.5;
    // One frame drawn, `seconds` after the one before; a frame that took no time (the game
    // paused) is not counted.
    void frame(double seconds);
    // 0 until the first frame.
    double framesPerSecond() const { return fps_; }

  private:
    int frames_ = 0;
    double seconds_ = 0.0;
    double fps_ = 0.0;
};

class FPSCounter : public pg::BehaviourT<FPSCounter> {
  public:
    // Outlives scene loads: a restart keeps the readout as it was.
    static inline bool shown = false;

    void update() override;
    void onGUI() override;
    const FrameRateMeter& meter() const { return meter_; }

    // "FPS: 59.9".
    static std::string format(double framesPerSecond);
    // The readout's box on a screen of `width` x `height` pixels (origin top-left).
    static pg::GUIRect box(int width, int height);

  private:
    FrameRateMeter meter_;
    double lastDrawn_ = -1.0;  // unscaled time of the last drawn frame
};

}  // namespace game
