#pragma once
// Lays out the path of a level when its root object is created: the five pieces of the
// level plan (begin piece, straight block, turn, straight block, end piece), copied from
// the templates the plan's indices name. The pieces become children of the generator's
// own object and belong to the scene.
#include <memory>
#include <vector>

#include "game/level/LevelPlan.h"
#include "platform/engine/GameObject.h"

namespace game {

class PathGenerator : public pg::BehaviourT<PathGenerator> {
  public:
    // Templates, in the order of the catalogue's lists.
    pg::GameObject* begin = nullptr;
    pg::GameObject* end = nullptr;
    std::vector<pg::GameObject*> blocks;
    std::vector<pg::GameObject*> turns;
    std::shared_ptr<const LevelPlan> plan;

    void awake() override;

    // The template a planned piece is copied from (null when the scene lacks it).
    pg::GameObject* templateOf(const PlannedPiece& piece) const;
};

}  // namespace game
