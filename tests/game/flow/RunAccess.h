#pragma once
// Tests reach into a game manager's run to set up the edge cases the game reaches only
// through long play (a size at a threshold, a counter at a limit).
#include <optional>

#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace game {
struct GameManagerTestAccess {
    static RunState& run(GameManager& gm) { return gm.run_; }
    static std::optional<InkGauge>& ink(GameManager& gm) { return gm.ink_; }
    // Stops the game manager's routines and holds the hole at `size`: it no longer follows
    // the counter, and only the pulses started from now on move it.
    static void holdSize(GameManager& gm, float size) {
        gm.stopAllCoroutines();
        gm.holeSize_.hold();
        gm.run_.holeSize = size;
        gm.startCoroutine(gm.sizeRoutine());
    }
    // Starts following the counter again: a segment towards `target`, its first step now.
    static void follow(GameManager& gm, float target, float period) {
        gm.holeSize_.follow(gm.run_, target, period, pg::Time::deltaTime());
    }
};
}  // namespace game

inline game::RunState& runOf(game::GameManager* gm) {
    return game::GameManagerTestAccess::run(*gm);
}
inline game::RunState& runOf(game::GameManager& gm) {
    return game::GameManagerTestAccess::run(gm);
}
inline std::optional<game::InkGauge>& inkOf(game::GameManager* gm) {
    return game::GameManagerTestAccess::ink(*gm);
}
// A game manager on an object of its own in `scene`, with no links (no score-label template,
// so scoring changes only the numbers). Its creation step reads the store.
inline game::GameManager& addManager(pg::Scene& scene) {
    return *scene.createObject("GameManager")->addComponent<game::GameManager>();
}
// The game manager of the active scene.
inline game::GameManager* activeManager() {
    return game::GameManager::in(pg::SceneManager::activeScene());
}
