#include "tests/support/Harness.h"

#include "game/Startup.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/engine/Screen.h"
#include "platform/prefs/PlayerPrefs.h"

namespace testing_support {

Harness::Harness(std::function<void(pg::Scene&)> builder, bool registerGame) {
    pg::Engine::shutdown();
    if (!pg::PlayerPrefs::isOpen()) pg::PlayerPrefs::openInMemory();
    pg::Analytics::configure("");
    pg::Screen::setSize(540, 960);
    pg::Engine::setInputSource(&input);
    pg::Engine::setRenderer(&renderer_);
    if (builder) pg::SceneManager::registerScene("TestScene", builder);
    const std::string scene = builder ? "TestScene" : game::kGameSceneName;
    if (registerGame) {
        game::startGame(scene);
    } else {
        pg::ecs::DefaultWorldInitialization::initialize(game::kDefaultWorldName);
        pg::SceneManager::loadScene(scene);
    }
}

Harness::~Harness() {
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
    pg::Analytics::shutdown();
}

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) pg::Engine::frame(dt);
}

pg::Scene& Harness::scene() { return *pg::SceneManager::activeScene(); }

}  // namespace testing_support
