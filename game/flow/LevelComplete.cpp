#include "game/flow/LevelComplete.h"

#include "game/flow/GameManager.h"
#include "platform/physics/Collider.h"

namespace game {

void LevelComplete::onTriggerStay(pg::Collider& other) {
    if (!other.gameObject() || !other.gameObject()->compareTag("PlayerMask")) return;
    if (isLevelComplete || !GameManager::instance) return;
    isLevelComplete = true;
    startCoroutine(GameManager::instance->goLevelCompletePopup());
}

}  // namespace game
