#pragma once
// Drives the real engine for tests: an in-memory store, a scripted input, the null
// renderer, and the scene "TestScene" built by the test in the entity world
// "Default World". The game's own start-up lives in tests/game/support/GameHarness.h.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"

namespace testing_support {

class Harness {
  public:
    // Builds "TestScene" with `builder` and requests it; the first frame loads it.
    explicit Harness(std::function<void(pg::Scene&)> builder);
    ~Harness();

    void frames(int n, float dt = 1.0f / 60.0f);
    void frame(float dt = 1.0f / 60.0f) { frames(1, dt); }
    pg::Scene& scene();
    pg::ScriptedInput input;

  protected:
    // Everything but the start: the stores, the screen, the input and the renderer, and
    // "TestScene" registered when `builder` is given. `start` then requests a scene.
    struct NoStart {};
    Harness(std::function<void(pg::Scene&)> builder, NoStart);

  private:
    pg::NullRenderer renderer_;
};

}  // namespace testing_support
