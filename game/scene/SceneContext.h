#pragma once
// What the builders of "GameScene" share while they build it. Each subsystem's content
// lives in its own file (FlowContent.cpp, HoleContent.cpp, ...) and adds to the scene
// through this record; GameScene.cpp calls them in a fixed order, which is also the order
// of the creation steps.
#include <cstdint>
#include <memory>

#include "game/level/LevelPlan.h"
#include "platform/engine/Scene.h"

namespace game {

class GameManager;

struct SceneContext {
    pg::Scene& scene;
    // The level being built and its plan, decided before any object exists.
    std::int32_t level = 1;
    std::shared_ptr<const LevelPlan> plan = nullptr;
    GameManager* gameManager = nullptr;
    pg::GameObject* camera = nullptr;
    pg::GameObject* canvas = nullptr;        // root of the interface widgets
    pg::GameObject* hud = nullptr;           // in-run interface (level bar, score, ...)
    pg::GameObject* world = nullptr;         // root of the static level geometry
    pg::GameObject* pathRoot = nullptr;      // parent of the path pieces
    pg::GameObject* finishMarker = nullptr;  // tagged "End"
};

// The stored level ("CurrentLevelIndex", read once; a level below 1 plays as level 1).
std::int32_t storedLevel();
// A context for the stored level and its plan.
SceneContext contextForStoredLevel(pg::Scene& scene);

// The scene builder registered as "GameScene".
void buildGameScene(pg::Scene& scene);

// Content builders, called in this order.
void buildCameraAndLight(SceneContext& ctx);
void buildFlowContent(SceneContext& ctx);   // GameManager, HUD, panels, score label
void buildLevelContent(SceneContext& ctx);  // path, themes, slabs, diamonds
void buildHoleContent(SceneContext& ctx);   // ball, follower, hole, grounds
void buildCrowdContent(SceneContext& ctx);  // spawner, figure manager, figures
void buildMetaContent(SceneContext& ctx);   // shop, reward, developer aids, start of play
void buildPauseContent(SceneContext& ctx);  // pause button and panel

// Registers the entity systems of every default world, in simulation-group order, and
// the scene. Call once at start-up.
void registerGame();

}  // namespace game
