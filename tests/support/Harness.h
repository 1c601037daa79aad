#pragma once
// Drives the real engine for tests: an in-memory store, a scripted input, the null
// renderer, and a scene built by the test (or the game's own "GameScene").
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"

namespace testing_support {

class Harness {
public:
    // `builder` builds the scene "TestScene"; with none, the game's "GameScene" is loaded.
    explicit Harness(std::function<void(pg::Scene&)> builder = {}, bool registerGame = true);
    ~Harness();

    void frames(int n, float dt = 1.0f / 60.0f);
    void frame(float dt = 1.0f / 60.0f) { frames(1, dt); }
    pg::Scene& scene();
    pg::ScriptedInput input;

private:
    pg::NullRenderer renderer_;
};

}  // namespace testing_support
