#include "game/meta/StartOfPlay.h"

#include <cmath>

#include "game/flow/GameManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace game {

void StartOfPlay::start() {
    pg::Time::setTimeScale(0.0f);
}

void StartOfPlay::update() {
    if (isStarted) return;
    GameManager* gm = GameManager::in(gameObject()->scene());
    if (!gm) return;
    // A press that a shop button took never reaches this point.
    if (pg::Input::getMouseButtonDown(0) || gm->run().started) {
        begin(*gm);
        return;
    }
    if (prompt) {
        // The prompt breathes on unscaled time: scaled time stands still here.
        const float k =
            1.0f + 0.06f * std::sin(static_cast<float>(pg::Time::unscaledTime()) * 4.0f);
        prompt->transform().setLocalScale(pg::Vec3(k, k, 1.0f));
    }
}

void StartOfPlay::begin(GameManager& gm) {
    gm.startPlay();
    pg::Time::setTimeScale(1.0f);
    if (prompt) prompt->setActive(false);
    isStarted = true;
}

}  // namespace game
