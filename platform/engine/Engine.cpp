#include "platform/engine/Engine.h"

#include <algorithm>

#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/UIInput.h"

namespace pg {

void Engine::frame(float unscaledDt) {
    // 1. Input.
    InputState state;
    if (input_) input_->poll(state);
    Input::setState(state);

    // 2. Pending scene load: the new scene's creation steps run inside the build.
    // A new run starts its fixed steps afresh, so it plays the same whatever the run
    // before it left in the accumulator.
    if (SceneManager::applyPendingLoad()) fixedAccumulator_ = 0.0;
    Scene* scene = SceneManager::activeScene();

    if (!paused_ && scene) {
        Time::beginFrame(unscaledDt);
        // Presses on interface buttons are theirs, not the game's.
        UIInput::dispatch(*scene);
        // 3. First-frame steps.
        scene->runStarts();
        // 4. Fixed steps on scaled time.
        fixedAccumulator_ += static_cast<double>(Time::deltaTime());
        int steps = 0;
        while (fixedAccumulator_ >= static_cast<double>(Time::fixedDeltaTime) &&
               steps < maxFixedStepsPerFrame) {
            Time::setInFixedStep(true);
            scene->runFixedUpdate();
            if (ScenePhysics* physics = scene->physics()) physics->step(Time::fixedDeltaTime);
            Time::setInFixedStep(false);
            fixedAccumulator_ -= static_cast<double>(Time::fixedDeltaTime);
            ++steps;
        }
        // A frame too long to catch up on drops the rest rather than spiralling.
        fixedAccumulator_ = std::min(fixedAccumulator_, static_cast<double>(Time::fixedDeltaTime));
        // 5. Per-frame steps.
        scene->runUpdate();
        // 6. Timed routines, then tweens.
        scene->runRoutines();
        if (lateHook_) lateHook_();
        // 7. The default entity world's simulation group.
        ecs::World::updateDefaultWorld();
        // 8. Objects destroyed during the frame.
        if (Scene* s = SceneManager::activeScene()) s->flushDestroyed();
    }

    // 9. Render.
    if (renderer_ && SceneManager::activeScene()) renderer_->render(*SceneManager::activeScene());
}

void Engine::shutdown() {
    SceneManager::unloadAll();
    ecs::World::disposeAllWorlds();
    Time::reset();
    Input::setState(InputState{});
    UIInput::reset();
    fixedAccumulator_ = 0.0;
    paused_ = false;
}

}  // namespace pg
