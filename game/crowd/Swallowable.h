#pragma once
// A swallowable scene object that is not a crowd character (a prop cube, a diamond, ...):
// an ordinary physics body that falls through the opening in the ground. Once it has
// fallen deep enough it scores itself through `GameManager::scoreObject` with its own
// kind and goes; far along the path it goes unscored.
#include "platform/engine/GameObject.h"

namespace game {

class Swallowable : public pg::BehaviourT<Swallowable> {
  public:
    // Set once the object has been scored or removed; from then on nothing happens. An
    // object set valid in the editor is never scored.
    bool isValid = false;
    // Score kind handed to `scoreObject`. 99 (diamond) and 100 are the bonus kinds,
    // scored only once the hole is in the bonus zone; every other value is ordinary.
    int type = 0;

    static constexpr int kDiamond = 99;
    static constexpr int kBonusPrize = 100;
    static constexpr float kRemoveBeyondZ = 97.0f;
    static constexpr float kBonusDepth = -1.0f;
    static constexpr float kOrdinaryDepth = -3.3f;

    void update() override;
};

}  // namespace game
