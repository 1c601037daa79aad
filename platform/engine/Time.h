#pragma once
#include <cstdint>

namespace pg {

// Frame time. `deltaTime` is scaled (0 while `timeScale` is 0); the unscaled values keep
// running. The fixed step is 0.02 s of scaled time.
class Time {
  public:
    // Inside a fixed step this is the fixed step's length.
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime : delta_; }
    static float unscaledDeltaTime() { return unscaledDelta_; }
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    static double time() { return time_; }  // scaled seconds since start
    // Scaled seconds since the active scene was loaded: the clock of timed routines and
    // timers, so that a scene's waits end on the same frames whenever it is loaded (the
    // rounding of a sum depends on its size).
    static double sceneTime() { return sceneTime_; }
    static double unscaledTime() { return unscaledTime_; }
    static std::uint64_t frameCount() { return frameCount_; }
    // Tells frames apart across resets: a new number for every frame ever begun.
    static std::uint64_t frameSerial() { return frameSerial_; }
    static constexpr float fixedDeltaTime = 0.02f;
    static bool inFixedStep() { return inFixedStep_; }

    // Engine side.
    static void beginFrame(float unscaledDt);
    static void setInFixedStep(bool v) { inFixedStep_ = v; }
    static void reset();
    static void beginScene() { sceneTime_ = 0.0; }

  private:
    static inline float delta_ = 0.0f;
    static inline float unscaledDelta_ = 0.0f;
    static inline float timeScale_ = 1.0f;
    static inline double time_ = 0.0;
    static inline double sceneTime_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline std::uint64_t frameCount_ = 0;
    static inline std::uint64_t frameSerial_ = 0;
    static inline bool inFixedStep_ = false;
};

}  // namespace pg
