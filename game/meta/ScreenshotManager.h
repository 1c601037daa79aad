#pragma once
// Saves a screenshot when P goes down: "Recordings/pitGobbler-<local date and time>.png"
// inside the data directory. The date and time are the user's regional text with "/" and
// ":" turned into "-" and the spaces taken out. An existing file is never replaced: a
// second capture within the same second, or after the clock went back, is saved as
// "...-2.png", "...-3.png" and so on.
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/engine/Behaviour.h"

namespace game {

class ScreenshotManager : public pg::BehaviourT<ScreenshotManager> {
  public:
    void update() override;
    void onGUI() override;
    // Requests a capture of this frame. A capture that cannot be made (no renderer, no
    // folder, a failed write) is reported with one line on stderr and a short note on
    // screen; the game goes on.
    void TakeScreen();

    // The relative file name for a capture at `local` under `localeName`'s settings.
    static std::string fileName(const std::tm& local, const std::string& localeName);

    // Seconds the note of a failed screenshot stays on screen (real time).
    static constexpr double kNoteSeconds = 3.0;
    // The note on screen now ("" when none).
    const std::string& note() const { return note_; }

  private:
    void showNote(std::string text);

    std::uint64_t pending_ = 0;  // ticket of the capture awaiting its result
    std::string note_;
    double noteUntil_ = 0.0;
};

}  // namespace game
