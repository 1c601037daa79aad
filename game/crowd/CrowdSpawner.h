#pragma once
// The crowd spawner. Once per run, before the first frame, it converts the template
// figure into the crowd template entity, makes the crowd characters of the level plan
// from it (each copy on the position and with the type the plan gives), places the prop
// cubes and has the figure manager make one figure per crowd character.
//
// Lifetime: the crowd template and its copies live in the default entity world until it
// is disposed at the restart; the blob-asset store goes with the spawner.
#include <memory>

#include "game/level/LevelPlan.h"
#include "platform/ecs/Conversion.h"
#include "platform/engine/GameObject.h"

namespace game {

class CrowdSpawner : public pg::BehaviourT<CrowdSpawner> {
  public:
    pg::ecs::EntityManager* em = nullptr;
    std::unique_ptr<pg::ecs::BlobAssetStore> bas;

    // Editor values.
    pg::GameObject* templateFigure = nullptr;  // converted into the crowd template
    pg::GameObject* propCube = nullptr;        // template of the prop cubes
    std::shared_ptr<const LevelPlan> plan;

    static inline pg::ecs::Entity convertedEntity{};

    CrowdSpawner() = default;
    CrowdSpawner(const CrowdSpawner& o);

    void start() override;
    void onDestroy() override;

    // Converts the template figure and gives the crowd template its physics, movement
    // data, tag and starting translation (the spawner's position).
    void makeCrowdTemplate();

    // Makes the crowd characters and prop cubes of `crowd`, adds them to the game
    // manager's total and has the figure manager make their figures. Returns the number
    // of characters made (0 without a crowd template).
    int placeCrowd(const CrowdPlan& crowd);
};

}  // namespace game
