/*
 * Watches the active scene's game manager frame by frame and keeps one run's progress plus the
 * summaries of those that ended. A changed manager id resets the per-run fields, while the
 * finished list and its count carry on through the session.
 */
#include "app/RunTracker.h"

#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"

namespace app {

using game::GameManager;

namespace {
const GameManager* activeManager() {
    return GameManager::in(pg::SceneManager::activeScene());
}

nlohmann::ordered_json snapshot(const GameManager& gm, const std::string& result,
                                long long frames) {
    const game::RunState& run = gm.run();
    nlohmann::ordered_json j;
    j["level"] = run.level;
    j["result"] = result;
    j["score"] = run.score;
    j["bestScore"] = run.bestScore;
    j["holeSize"] = run.holeSize;
    j["frames"] = frames;
    j["swallowed"] = run.swallowed;
    j["diamonds"] = run.runDiamonds;
    j["characters"] = run.totalCharacters;
    return j;
}
}  // namespace

void RunTracker::afterFrame() {
    const GameManager* gm = activeManager();
    // Cleared before any return, so the new-run flag lasts for a single call.
    newRun_ = false;
    if (!gm) return;
    if (gm->gameObject()->id() != manager_) {  // a new run began with this frame's load
        manager_ = gm->gameObject()->id();
        newRun_ = true;
        ended_ = false;
        result_ = "unfinished";
        frames_ = 0;
        framesSinceEnd_ = 0;
    }
    ++frames_;
    // The frame that ends a run leaves framesSinceEnd_ at 0; the next one makes it 1.
    if (ended_) {
        ++framesSinceEnd_;
        return;
    }
    if (gm->events().any(game::RunEventKind::RunEnded)) {
        ended_ = true;
        result_ = gm->run().gameOver ? "game_over" : "level_complete";
        // Taken once, at the end event, so summary() keeps giving these figures while later frames
        // play.
        endSnapshot_ = snapshot(*gm, result_, frames_);
        finished_.push_back(endSnapshot_);
        ++endedRuns_;
    }
}

nlohmann::ordered_json RunTracker::summary() const {
    if (ended_) return endSnapshot_;
    const GameManager* gm = activeManager();
    // With no manager there is nothing to read, and the result is a null JSON value.
    if (!gm) return {};
    return snapshot(*gm, "unfinished", frames_);
}

}  // namespace app
