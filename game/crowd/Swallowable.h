#pragma once
// A swallowable scene object that is not a crowd character (a prop cube, a diamond, ...):
// an ordinary physics body that falls through the opening in the ground. Once it has
// fallen deep enough it scores itself through `GameManager::scoreObject` with its own
// kind and goes; far along the path it goes unscored.
#include "game/flow/ScoreKind.h"
#include "platform/engine/GameObject.h"

namespace game {

class Swallowable : public pg::BehaviourT<Swallowable> {
  public:
    // Set once the object has been scored or removed; from then on nothing happens. An
    // object set valid in the editor is never scored.
    bool isValid = false;
    // Score kind handed to `scoreObject`. The bonus kinds (diamond, bonus prize) score only
    // once the hole is in the bonus zone; every other kind is ordinary.
    ScoreKind type = ScoreKind::Object;

    static constexpr float kRemoveBeyondZ = 97.0f;
    static constexpr float kBonusDepth = -1.0f;
    static constexpr float kOrdinaryDepth = -3.3f;

    void update() override;
};

}  // namespace game
