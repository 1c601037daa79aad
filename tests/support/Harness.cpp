/*
 * Puts the engine's global state into a known condition, plugs in this object's input and
 * renderer, and steps frames by hand.
 */
#include "tests/support/Harness.h"

#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/engine/Screen.h"
#include "platform/prefs/PlayerPrefs.h"

namespace testing_support {

namespace {
constexpr const char* kTestScene = "TestScene";
}

Harness::Harness(std::function<void(pg::Scene&)> builder, NoStart) {
    pg::Engine::shutdown();
    // A store that is already open is kept, contents included, so a test can open its own first.
    if (!pg::PlayerPrefs::isOpen()) pg::PlayerPrefs::openInMemory();
    pg::Analytics::configure("");
    pg::Screen::setSize(540, 960);
    pg::Engine::setInputSource(&input);
    pg::Engine::setRenderer(&renderer_);
    if (builder) pg::SceneManager::registerScene(kTestScene, std::move(builder));
}

// The world is initialized before the scene is requested.
Harness::Harness(std::function<void(pg::Scene&)> builder) : Harness(std::move(builder), NoStart{}) {
    pg::ecs::DefaultWorldInitialization::initialize();
    pg::SceneManager::loadScene(kTestScene);
}

Harness::~Harness() {
    // The engine stops while the input and renderer still exist; both are members, destroyed after
    // this body.
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
    pg::Analytics::shutdown();
}

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) pg::Engine::frame(dt);
}

// Needs an active scene, so call it after the first frame.
pg::Scene& Harness::scene() {
    return *pg::SceneManager::activeScene();
}

}  // namespace testing_support
