#include "game/crowd/Swallowable.h"

#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"

namespace game {

void Swallowable::update() {
    if (isValid) return;
    pg::GameObject* obj = gameObject();
    const pg::Vec3 p = obj->transform().position();

    if (p.z > kRemoveBeyondZ) {
        // A bonus prize beyond the end stays in place; anything else left there goes.
        if (type == kBonusPrize) return;
        isValid = true;
        obj->scene()->destroy(obj);
        return;
    }

    GameManager* gm = GameManager::in(obj->scene());
    if (!gm) return;
    const bool bonusKind = type == kDiamond || type == kBonusPrize;
    const bool deepEnough =
        bonusKind ? (p.y < kBonusDepth && gm->run().inBonusZone) : p.y < kOrdinaryDepth;
    if (!deepEnough) return;
    isValid = true;
    gm->scoreObject(p, type);
    obj->scene()->destroy(obj);
}

}  // namespace game
