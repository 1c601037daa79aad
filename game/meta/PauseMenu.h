#pragma once
// The pause of a run in play: the HUD's pause button opens a small panel (resume, sound
// on/off, reduced motion on/off) over a shade that takes every press, so no tap on it
// reaches the steering. While the panel is open game time stands still (time scale 0):
// nothing moves, nothing scores, and resuming brings back the time scale it found, so the
// run goes on from exactly where it stood. The button shows only while the run can pause:
// after the first tap and before its end begins. One pause menu belongs to a scene.
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/UI.h"

namespace game {

class PauseMenu : public pg::BehaviourT<PauseMenu> {
  public:
    // Set by the scene builder; any may be missing.
    pg::GameObject* button = nullptr;  // the HUD's pause button
    pg::GameObject* panel = nullptr;   // shade and card, hidden while closed
    pg::UIText* soundText = nullptr;
    pg::UIText* motionText = nullptr;

    // The pause menu of the active scene, or null.
    static inline PauseMenu* instance = nullptr;

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Whether the run is in play: started, and its end not yet begun.
    bool canPause() const;
    bool isOpen() const { return open_; }
    // Opens the panel and stops game time; nothing when the run cannot pause or the panel
    // is open already.
    void open();
    // Closes the panel and gives back the time scale that `open` found.
    void resume();
    void toggleSound();
    void toggleReducedMotion();

    // The labels of the two toggles for the current settings.
    static std::string soundLabel();
    static std::string motionLabel();

  private:
    void refresh();
    bool open_ = false;
    float resumeScale_ = 1.0f;
};

}  // namespace game
