/*
 * Runs the pause panel as a two-state switch on open_: open saves the current time scale and sets
 * it to 0, update sets the 0 again while open, and resume puts the saved value back. The toggles
 * write to Settings and then rebuild the labels from there, so the panel keeps no copy of either
 * setting.
 */
#include "game/meta/PauseMenu.h"

#include "game/flow/GameManager.h"
#include "game/meta/Settings.h"
#include "platform/engine/Time.h"

namespace game {

void PauseMenu::awake() {
    instance = this;
    if (panel) panel->setActive(false);
    refresh();
}

void PauseMenu::onDestroy() {
    // Another menu may have taken the slot since; only its current holder clears it.
    if (instance == this) instance = nullptr;
}

bool PauseMenu::canPause() const {
    const GameManager* gm = GameManager::in(gameObject()->scene());
    if (!gm) return false;
    const RunState& r = gm->run();
    return r.started && !r.ending && !r.ended();
}

void PauseMenu::update() {
    if (button) button->setActive(!open_ && canPause());
    // While open the panel holds time still, whoever asked for another scale meanwhile.
    if (!open_) return;
    pg::Time::setTimeScale(0.0f);
    refresh();  // the sound may have been switched outside the panel (a key)
}

void PauseMenu::open() {
    // A second open would save the 0 set by the first, and resume would then leave time stopped.
    if (open_ || !canPause()) return;
    open_ = true;
    resumeScale_ = pg::Time::timeScale();
    pg::Time::setTimeScale(0.0f);
    refresh();
    if (panel) panel->setActive(true);
    if (button) button->setActive(false);
}

void PauseMenu::resume() {
    if (!open_) return;
    open_ = false;
    pg::Time::setTimeScale(resumeScale_);
    if (panel) panel->setActive(false);
    if (button) button->setActive(canPause());
}

void PauseMenu::toggleSound() {
    Settings::setSoundOn(!Settings::soundOn());
    refresh();
}

void PauseMenu::toggleReducedMotion() {
    Settings::setReducedMotion(!Settings::reducedMotion());
    refresh();
}

std::string PauseMenu::soundLabel() {
    return Settings::soundOn() ? "SOUND: ON" : "SOUND: OFF";
}

std::string PauseMenu::motionLabel() {
    return Settings::reducedMotion() ? "REDUCED MOTION: ON" : "REDUCED MOTION: OFF";
}

void PauseMenu::refresh() {
    if (soundText) soundText->text = soundLabel();
    if (motionText) motionText->text = motionLabel();
}

}  // namespace game
