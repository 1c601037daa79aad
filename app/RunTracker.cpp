#include "app/RunTracker.h"

#include "game/flow/GameManager.h"

namespace app {

using game::GameManager;

namespace {
nlohmann::ordered_json snapshot(const GameManager& gm, const std::string& result,
                                long long frames) {
    nlohmann::ordered_json j;
    j["level"] = gm.currentLevelIndex;
    j["result"] = result;
    j["score"] = gm.score;
    j["bestScore"] = gm.bestScore;
    j["holeSize"] = gm.holeSize;
    j["frames"] = frames;
    j["swallowed"] = gm.nbDie;
    j["diamonds"] = gm.runDiamonds;
    j["characters"] = gm.totalCharacters;
    return j;
}
}  // namespace

void RunTracker::afterFrame() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm->gameObject()->id() != manager_) {  // a new run began with this frame's load
        manager_ = gm->gameObject()->id();
        ended_ = false;
        result_ = "unfinished";
        frames_ = 0;
        framesSinceEnd_ = 0;
    }
    ++frames_;
    if (ended_) {
        ++framesSinceEnd_;
        return;
    }
    if (GameManager::gameOver || GameManager::levelCompleted) {
        ended_ = true;
        result_ = GameManager::gameOver ? "game_over" : "level_complete";
        endSnapshot_ = snapshot(*gm, result_, frames_);
        finished_.push_back(endSnapshot_);
        ++endedRuns_;
    }
}

nlohmann::ordered_json RunTracker::summary() const {
    if (ended_) return endSnapshot_;
    if (!GameManager::instance) return {};
    return snapshot(*GameManager::instance, "unfinished", frames_);
}

}  // namespace app
