#include "game/flow/LevelComplete.h"

#include "game/flow/GameManager.h"
#include "platform/physics/Collider.h"

namespace game {

void LevelComplete::onTriggerStay(pg::Collider& other) {
    if (!other.gameObject() || !other.gameObject()->compareTag("PlayerMask")) return;
    GameManager* gm = GameManager::in(gameObject()->scene());
    // One end per run: a run that the frame step has already ended (or begun to end) is
    // not completed a second time.
    if (isLevelComplete || !gm || gm->run().ending || gm->run().ended()) return;
    isLevelComplete = true;
    startCoroutine(gm->goLevelCompletePopup());
}

}  // namespace game
