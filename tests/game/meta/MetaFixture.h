#pragma once
// Runs the real engine for the upgrades-and-presentation tests: an in-memory store, a
// scripted input, the null renderer, the tween pass, and either a scene built by the test
// or the game's own "GameScene".
#include <functional>
#include <string>

#include "game/Startup.h"
#include "game/flow/GameManager.h"
#include "game/scene/SceneContext.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/tween/Tween.h"
#include "tests/game/flow/RunAccess.h"

namespace meta_test {

constexpr float kDt = 1.0f / 60.0f;

class EngineRun {
  public:
    // With no builder the game's "GameScene" is loaded. `seed` runs on the fresh store
    // before the scene is built.
    explicit EngineRun(std::function<void(pg::Scene&)> builder = {},
                       std::function<void()> seed = {}) {
        pg::Engine::shutdown();
        pg::Tweens::killAll();
        pg::PlayerPrefs::openInMemory();
        if (seed) seed();
        pg::Engine::setInputSource(&input);
        pg::Engine::setRenderer(&renderer_);
        if (builder) {
            pg::SceneManager::registerScene("MetaTest", std::move(builder));
            pg::Tweens::install();
            pg::SceneManager::loadScene("MetaTest");
        } else {
            game::startGame();
        }
    }
    ~EngineRun() {
        pg::Engine::shutdown();
        pg::Tweens::killAll();
        pg::Engine::setInputSource(nullptr);
        pg::Engine::setRenderer(nullptr);
        pg::PlayerPrefs::close();
    }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) pg::Engine::frame(dt);
    }
    pg::Scene& scene() { return *pg::SceneManager::activeScene(); }

    pg::ScriptedInput input;

  private:
    pg::NullRenderer renderer_;
};

}  // namespace meta_test
