#pragma once
// Banks the diamonds of a completed run and shows it: a burst of diamond icons flies to the
// diamond counter while the counter counts up from the stored total to the new one over a
// second. It starts when its object is first shown (it sits on the level-complete panel)
// and stores the new total in that same frame, so leaving the scene early loses nothing.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace game {

class RewardEffect : public pg::BehaviourT<RewardEffect> {
  public:
    pg::GameObject* rewardPf = nullptr;     // template of the flying icon
    pg::GameObject* destination = nullptr;  // the diamond counter's icon
    pg::GameObject* parent = nullptr;       // parent of the icon copies
    pg::GameObject* begin = nullptr;        // anchor the icons start from
    int amount = 0;
    float xOffset = 45.0f;

    void awake() override;

    pg::Routine goDiamsPopup();
    // Launches `amount` icons in this frame. Each bursts to a random point of a 300 x 300
    // square around this object (at depth 0), then flies to just right of `destination`,
    // and is destroyed when its own flight ends. Draws from the shared generator without
    // reseeding, icon by icon: x, y, first duration, second duration.
    void animateReward();
};

}  // namespace game
