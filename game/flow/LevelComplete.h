#pragma once
#include "platform/engine/GameObject.h"

namespace game {

// The finish trigger: the first time the collider tagged "PlayerMask" stays inside it, it
// runs the game manager's level-complete sequence on itself, unless the run has already
// begun to end.
class LevelComplete : public pg::BehaviourT<LevelComplete> {
  public:
    void onTriggerStay(pg::Collider& other) override;
    bool fired() const { return isLevelComplete; }

  private:
    bool isLevelComplete = false;
};

}  // namespace game
