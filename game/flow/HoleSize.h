#pragma once
// The hole's size over time, as plain data and one step a frame. The size follows the
// size counter's value (`RunState::targetSize`) in straight segments of a tenth of a second;
// pulses (grow, diamond, decrease) override it while they last. `GameManager` owns one,
// steps it once a frame and hands the result to the mask, the ground hole and the catching
// collider.
#include <vector>

#include "game/flow/RunState.h"

namespace game {

class HoleSize {
  public:
    enum class Pulse { Grow, Diamond, Decrease };

    static constexpr float kSegment = 0.1f;  // seconds of one segment of the follow
    static constexpr float kGrowPulse = 0.1f;
    static constexpr float kDiamondPulse = 0.2f;
    static constexpr float kDecreasePulse = 0.3f;
    // What the grow pulse multiplies a size by: a quarter for a small hole, less as it grows.
    static float growFactor(float size);

    // Starts following the counter: a segment from the size now towards `target`, taking
    // its first step (of `dt` seconds) at once. A period of 0 or less takes each value as
    // it comes.
    void follow(RunState& run, float target, float period, float dt);
    // Stops following and ends every pulse; the size stays where it is.
    void hold() {
        following_ = false;
        pulses_.clear();
    }

    // Starts a pulse from the size now and takes its first step (of `dt`) at once. A pulse
    // moves the scale from the size it began at towards its end scale by the fraction t
    // (its time in seconds, clamped to 0..1); each lasts a fixed time and its last step
    // stops exactly there, so it covers the same part of the way at any frame time. The
    // diamond pulse is followed by an endless chain of decrease pulses, each beginning
    // from the size at its start; the time one step runs past a pulse's end counts towards
    // the next one.
    template <class Show>
    void startPulse(Pulse kind, RunState& run, float dt, bool showsSize, Show&& show) {
        PulseState p{kind};
        begin(p, run);
        advance(p, run, dt, showsSize, show);
        pulses_.push_back(p);
        prune();
    }

    // One frame: the follow's step towards the counter, then each pulse's step in the
    // order they began. A pulse's step hands its scale to `show` (the mask and the ground
    // hole) and, when `showsSize` (there is a mask), sets the size, which the pulses after
    // it see.
    template <class Show>
    void step(RunState& run, float dt, bool showsSize, Show&& show) {
        if (following_) stepFollow(run, dt);
        const std::size_t n = pulses_.size();  // a chain's next link waits for the next frame
        for (std::size_t i = 0; i < n; ++i) {
            PulseState& p = pulses_[i];
            if (p.done) continue;
            if (p.chainNext) {
                // The diamond pulse has ended: a chain of decrease pulses follows, carrying
                // the time its last step ran past its end.
                p.done = true;
                PulseState d{Pulse::Decrease};
                d.carried = p.carried;
                begin(d, run);
                advance(d, run, dt, showsSize, show);
                pulses_.push_back(d);
                continue;
            }
            if (p.kind == Pulse::Decrease && p.t >= kDecreasePulse) {
                p.carried = p.next - kDecreasePulse;
                begin(p, run);
            }
            if (p.kind == Pulse::Grow && !(p.t < kGrowPulse)) {
                p.done = true;
                continue;
            }
            advance(p, run, dt, showsSize, show);
        }
        prune();
    }

    bool following() const { return following_; }
    std::size_t activePulses() const { return pulses_.size(); }

  private:
    struct PulseState {
        Pulse kind;
        float startScale = 0.0f, endScale = 0.0f;
        float t = 0.0f;        // seconds into the pulse, at most its length
        float next = 0.0f;     // t before the clamp to the length
        float carried = 0.0f;  // time past the end of the pulse before, for the next one
        bool chainNext = false;
        bool done = false;
    };

    void stepFollow(RunState& run, float dt);
    void begin(PulseState& p, const RunState& run) const;
    template <class Show>
    void advance(PulseState& p, RunState& run, float dt, bool showsSize, Show& show) {
        const float length = p.kind == Pulse::Grow      ? kGrowPulse
                             : p.kind == Pulse::Diamond ? kDiamondPulse
                                                        : kDecreasePulse;
        p.next = p.t + dt;
        p.t = length < p.next ? length : p.next;
        // The fraction of the way is the time in seconds, clamped to 0..1.
        const float s = p.t < 0.0f ? 0.0f : (1.0f < p.t ? 1.0f : p.t);
        const float v = p.startScale + (p.endScale - p.startScale) * s;
        show(v);
        if (showsSize) run.holeSize = v;
        if (p.kind == Pulse::Diamond && p.t >= kDiamondPulse) {
            p.carried = p.next - kDiamondPulse;
            p.chainNext = true;  // the chain begins in the next frame
        }
    }
    void prune();

    bool following_ = false;
    float period_ = kSegment;
    float segmentStart_ = 0.0f;
    float segmentTarget_ = 0.0f;
    float elapsed_ = 0.0f;
    std::vector<PulseState> pulses_;
};

}  // namespace game
