/*
 * Opens and closes the game's stores, and starts or restarts the game on them. Both starting paths
 * make the entity world first and then request the scene, because scene objects such as the crowd
 * spawner look up the default world when they start.
 */
#include "game/Startup.h"

#include "game/meta/DataDirectory.h"
#include "game/scene/SceneContext.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

namespace game {

void openStores(const std::string& dataDir) {
    if (dataDir.empty())
        pg::PlayerPrefs::openInMemory();
    else
        pg::PlayerPrefs::open(dataDir);
    setDataDirectory(dataDir);
    pg::Analytics::configure(dataDir);
}

void openStoresAtLevel(int level) {
    openStores("");
    pg::PlayerPrefs::setInt("CurrentLevelIndex", level);
}

void closeStores() {
    pg::Analytics::shutdown();
    pg::PlayerPrefs::close();
}

void startGame(const std::string& scene) {
    registerGame();
    pg::ecs::DefaultWorldInitialization::initialize(kDefaultWorldName);
    pg::SceneManager::loadScene(scene);
}

void restartGame() {
    using namespace pg::ecs;
    // The world is emptied and taken out of the player loop while the pointer is still valid,
    // before the disposal below.
    if (World* w = World::defaultGameObjectInjectionWorld()) {
        w->entityManager().destroyAllEntities();
        ScriptBehaviourUpdateOrder::removeWorldFromPlayerLoop(w);
    }
    World::disposeAllWorlds();
    DefaultWorldInitialization::initialize(kDefaultWorldName);
    pg::SceneManager::loadScene(kGameSceneName);
}

}  // namespace game
