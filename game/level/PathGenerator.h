#pragma once
// Lays out the path of a level when its root object is created: begin piece, straight
// block, turn, straight block, end piece. The choice of pieces depends on the level index
// alone, so a level is the same path every time it loads. The pieces become children of
// the generator's own object and belong to the scene.
#include <vector>

#include "game/level/PathPiece.h"
#include "platform/engine/GameObject.h"

namespace game {

class PathGenerator : public pg::BehaviourT<PathGenerator> {
  public:
    PathPiece begin;
    PathPiece end;
    std::vector<PathPiece> straightPieces;  // at least twelve
    std::vector<PathPiece> elementTurn;   // at least five

    // Reads `GameManager::currentLevelIndex`, which the game manager's creation step has
    // restored before this one runs.
    void awake() override;
};

}  // namespace game
