#include "game/flow/HoleSize.h"

#include <algorithm>

namespace game {

void HoleSize::follow(RunState& run, float target, float period, float dt) {
    following_ = true;
    period_ = period;
    elapsed_ = 0.0f;
    segmentStart_ = run.holeSize;
    segmentTarget_ = target;
    stepFollow(run, dt);
}

void HoleSize::stepFollow(RunState& run, float dt) {
    if (!(period_ > 0.0f)) {
        // No segment length to move over: the hole takes each value as it comes.
        run.holeSize = run.targetSize;
        return;
    }
    while (!(elapsed_ < period_)) {
        // The segment ended inside the last frame: the next one began at that moment, not
        // at the frame's end, so the hole follows its target at one pace at any frame time.
        run.holeSize = segmentTarget_;
        elapsed_ -= period_;
        segmentStart_ = segmentTarget_;
        segmentTarget_ = run.targetSize;
    }
    const float f = std::clamp(elapsed_ / period_, 0.0f, 1.0f);
    run.holeSize = segmentStart_ + (segmentTarget_ - segmentStart_) * f;
    elapsed_ += dt;
}

float HoleSize::growFactor(float size) {
    if (size > 2.0f) return 1.07f;
    if (size > 1.8f) return 1.13f;
    if (size > 1.5f) return 1.15f;
    if (size > 1.2f) return 1.17f;
    return 1.25f;
}

void HoleSize::begin(PulseState& p, const RunState& run) const {
    const float size = run.holeSize;
    p.startScale = size;
    p.t = 0.0f;
    switch (p.kind) {
        case Pulse::Grow:
            p.endScale = size * growFactor(size);
            break;
        case Pulse::Diamond:
            p.endScale = size * 1.7f;
            break;
        case Pulse::Decrease:
            p.endScale = size * 0.9f;
            if (static_cast<double>(size) < 0.6) p.endScale = size * (size - 0.1f);
            if (run.inBonusZone) p.endScale = size * 0.6f;
            p.t = p.carried;
            p.carried = 0.0f;
            break;
    }
}

void HoleSize::prune() {
    pulses_.erase(
        std::remove_if(pulses_.begin(), pulses_.end(), [](const PulseState& p) { return p.done; }),
        pulses_.end());
}

}  // namespace game
