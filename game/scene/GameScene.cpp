#include <algorithm>

#include "game/Startup.h"
#include "game/crowd/CrowdMovementSystem.h"
#include "game/crowd/FigureLink.h"
#include "game/crowd/FreezeSystem.h"
#include "game/flow/GameManager.h"
#include "game/hole/HoleColliderGrowthSystem.h"
#include "game/hole/HoleFollowSystem.h"
#include "game/hole/PlayerMovementSystem.h"
#include "game/scene/LevelCatalogue.h"
#include "game/scene/SceneContext.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysicsSystems.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/tween/Tween.h"

namespace game {

std::int32_t storedLevel() {
    // A stored level below 1 (a damaged or hand-edited store) would index the theme cycle
    // and the seed tables out of range: it plays as level 1.
    return std::max(1, pg::PlayerPrefs::getInt("CurrentLevelIndex", 1));
}

SceneContext contextForStoredLevel(pg::Scene& scene) {
    SceneContext ctx{scene};
    ctx.level = storedLevel();
    ctx.plan = std::make_shared<const LevelPlan>(planLevel(ctx.level));
    return ctx;
}

void buildGameScene(pg::Scene& scene) {
    pg::PhysicsWorld::install(scene);
    SceneContext ctx = contextForStoredLevel(scene);
    buildCameraAndLight(ctx);
    buildFlowContent(ctx);
    buildLevelContent(ctx);
    buildHoleContent(ctx);
    buildCrowdContent(ctx);
    buildMetaContent(ctx);
    buildPauseContent(ctx);
}

void registerGame() {
    using pg::ecs::DefaultWorldInitialization;
    DefaultWorldInitialization::clearRegistrations();
    // Simulation-group order; the reasons are the game's timing rules:
    // 1. crowd movement: velocities are written before the step integrates them;
    // 2. hole entity follow (and the freeze-all lock): the hole is in place for this step;
    // 3. freeze: rotation locks hold during the step;
    // 4. hole collider growth: recorded now, in effect from the next step;
    // 5. physics build, step, export;
    // 6. swallow trigger: reads this step's events;
    // 7. crowd render link: figures take the exported poses;
    // 8. end-of-simulation command-buffer playback.
    // (each subsystem adds its systems at its place in this list)
    DefaultWorldInitialization::registerSystem<CrowdMovementSystem>();
    DefaultWorldInitialization::registerSystem<PlayerMovementSystem>();
    DefaultWorldInitialization::registerSystem<FreezeSystem>();
    DefaultWorldInitialization::registerSystem<HoleColliderGrowthSystem>();
    DefaultWorldInitialization::registerSystem<pg::physics::BuildPhysicsWorld>();
    DefaultWorldInitialization::registerSystem<pg::physics::StepPhysicsWorld>();
    DefaultWorldInitialization::registerSystem<pg::physics::ExportPhysicsWorld>();
    DefaultWorldInitialization::registerSystem<HoleFollowSystem>();
    DefaultWorldInitialization::registerSystem<FigureLink>();
    DefaultWorldInitialization::registerSystem<pg::ecs::EndSimulationEntityCommandBufferSystem>();
    pg::SceneManager::registerScene(kGameSceneName, buildGameScene);
    pg::Tweens::install();
}

}  // namespace game
