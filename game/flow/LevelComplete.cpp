#include "game/flow/LevelComplete.h"

#include "game/flow/GameManager.h"
#include "platform/physics/Collider.h"

namespace game {

void LevelComplete::onTriggerStay(pg::Collider& other) {
    if (!other.gameObject() || !other.gameObject()->compareTag("PlayerMask")) return;
    GameManager* gm = GameManager::in(gameObject()->scene());
    if (isLevelComplete || !gm) return;
    isLevelComplete = true;
    startCoroutine(gm->goLevelCompletePopup());
}

}  // namespace game
