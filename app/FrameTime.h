#pragma once
// Frame times of the two runners: the headless run's fixed or uneven frame time, and the
// window's split of a long real frame into engine steps that keep game time on real time.
#include <cstdint>

#include "platform/engine/Input.h"

namespace app {

// Headless frame times: `dt` every frame, or, with a jitter fraction F in (0, 1), each
// frame drawn uniformly from [dt × (1 − F), dt × (1 + F)] by a generator with a fixed
// seed, so that the same command plays the same frames.
class FrameTimes {
  public:
    static constexpr std::uint64_t kSeed = 0x5eed'f00d'cafe'd00dULL;
    explicit FrameTimes(double dt, double jitter = 0.0, std::uint64_t seed = kSeed);
    float next();

  private:
    double dt_;
    double jitter_;
    std::uint64_t state_;
};

// How the window plays a real frame of `seconds`: `count` engine steps of `step` seconds,
// none longer than kMaxStep. A frame longer than kMaxSteps such steps (a stall, a dragged
// window) plays only that much, so game time follows real time down to about 4 frames a
// second and a stall never jumps the game far ahead.
struct FrameSplit {
    int count = 1;
    float step = 0.0f;
};
inline constexpr double kMaxStep = 1.0 / 15.0;
inline constexpr int kMaxSteps = 4;
inline constexpr double kMinStep = 1.0 / 1000.0;
FrameSplit splitRealFrame(double seconds);

// The engine's input for the steps of a split frame: the first step polls the source, the
// steps after it in the same frame see the pointer as that poll left it, with no new
// presses, releases, keys or window events (each of those happens once).
class StepInput : public pg::InputSource {
  public:
    explicit StepInput(pg::InputSource& source) : source_(source) {}
    void setRepeat(bool on) { repeat_ = on; }
    void poll(pg::InputState& state) override;
    // The state of the last real poll, with its one-frame events.
    const pg::InputState& polled() const { return polled_; }

  private:
    pg::InputSource& source_;
    bool repeat_ = false;
    pg::InputState polled_;
};

}  // namespace app
