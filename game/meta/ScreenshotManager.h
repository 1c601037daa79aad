#pragma once
// Saves a screenshot when P goes down: "Recordings/pitGobbler-<local date and time>.png"
// inside the data directory. The date and time are the user's regional text with "/" and
// ":" turned into "-" and the spaces taken out, so two captures within one second share a
// name and the later one replaces the earlier.
#include <ctime>
#include <string>

#include "platform/engine/Behaviour.h"

namespace game {

class ScreenshotManager : public pg::BehaviourT<ScreenshotManager> {
public:
    void update() override;
    // Requests a capture of this frame. A capture that cannot be made (no renderer, no
    // folder) is skipped with one line on stderr; the game goes on.
    void TakeScreen();

    // The relative file name for a capture at `local` under `localeName`'s settings.
    static std::string fileName(const std::tm& local, const std::string& localeName);
};

}  // namespace game
