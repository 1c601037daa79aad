#pragma once
// A short, small shake of the drawn picture. A kick sets the amplitude (world units at the
// camera's nearest framing); it fades to nothing over `kDuration` and the offset wobbles
// across and up at two unrelated frequencies. Everything is a function of the time since the
// kick, so the shake is the same at any frame rate. A stronger kick replaces a weaker one
// under way; a weaker one leaves it. The offset moves only the picture: the camera that
// aims the pointer stays where the framing put it.
#include "platform/engine/Math.h"

namespace game {

class ScreenShake {
  public:
    static constexpr float kDuration = 0.28f;  // seconds
    static constexpr float kAcrossHz = 9.0f;
    static constexpr float kUpHz = 12.5f;

    void kick(float amplitude);
    void step(float dt) { age_ += dt; }
    // The amplitude now: the kick's, falling with the square of the time left.
    float amplitude() const;
    // The offset now, in the camera's own axes (x across, y up, z 0).
    pg::Vec3 offset() const;
    void stop() { amplitude_ = 0.0f; }

  private:
    float amplitude_ = 0.0f;
    float age_ = 0.0f;  // seconds since the kick
};

}  // namespace game
