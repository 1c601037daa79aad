/*
 * Publishes a JSON snapshot of the session to the page under the key "status" after each frame.
 * The active scene's game manager supplies the run's figures, and the main camera turns the hole's
 * world position into pixels. The only state carried between frames is the last manager's id and
 * the number of runs seen.
 */
#include "app/PageStatus.h"

#include <nlohmann/json.hpp>

#include "game/flow/GameManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PageValue.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"

namespace app {

namespace {
// "start" (the start screen), "playing", "ending" (an end sequence before its panel),
// "game_over" or "complete" (the panel shows).
const char* resultOf(const game::RunState& run) {
    // The order sets precedence: a finished result wins over ending, and ending wins over started.
    if (run.gameOver) return "game_over";
    if (run.levelComplete) return "complete";
    if (run.ending) return "ending";
    return run.started ? "playing" : "start";
}
}  // namespace

void PageStatus::afterFrame(long long frame) {
    nlohmann::ordered_json j;
    j["frame"] = frame;
    j["screen"] = {{"width", pg::Screen::width()}, {"height", pg::Screen::height()}};
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    // Without a manager the message carries just the frame, screen, result and run count, so a
    // reader must not expect a level or score in it.
    if (!gm) {
        j["result"] = "loading";
        j["run"] = runs_;
        pg::publishToPage("status", j.dump());
        return;
    }
    // A different id means another manager has taken over, which counts as a new run; the first
    // one found makes runs_ 1.
    if (gm->gameObject()->id() != manager_) {
        manager_ = gm->gameObject()->id();
        ++runs_;
    }
    const game::RunState& run = gm->run();
    j["run"] = runs_;
    j["level"] = run.level;
    j["result"] = resultOf(run);
    j["score"] = run.score;
    j["diamonds"] = run.runDiamonds;
    j["bankedDiamonds"] = run.bankedDiamonds;
    if (const pg::GameObject* mask = gm->links().holeMask) {
        const pg::Vec3 p = mask->transform().position();
        nlohmann::ordered_json hole = {{"x", p.x}, {"z", p.z}, {"size", run.holeSize}};
        // On the screen in pixels from its top-left corner (the engine's y points up).
        if (const pg::Camera* cam = pg::Camera::main()) {
            const pg::Vec3 s = cam->worldToScreenPoint(p);
            hole["screenX"] = s.x;
            // On a screen 720 high, a y of 700 from the camera becomes 20 from the top.
            hole["screenY"] = static_cast<float>(pg::Screen::height()) - s.y;
        }
        j["hole"] = hole;
    }
    pg::publishToPage("status", j.dump());
}

}  // namespace app
