/*
 * Advances the scaled and unscaled clocks and the frame counters; a reset restores everything
 * except `frameSerial_`, which must keep counting to tell frames apart.
 */
#include "platform/engine/Time.h"

namespace pg {

void Time::beginFrame(float unscaledDt) {
    unscaledDelta_ = unscaledDt;
    delta_ = unscaledDt * timeScale_;
    time_ += static_cast<double>(delta_);
    sceneTime_ += static_cast<double>(delta_);
    unscaledTime_ += static_cast<double>(unscaledDt);
    ++frameCount_;
    ++frameSerial_;
}

void Time::reset() {
    delta_ = unscaledDelta_ = 0.0f;
    timeScale_ = 1.0f;
    time_ = unscaledTime_ = sceneTime_ = 0.0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

}  // namespace pg
