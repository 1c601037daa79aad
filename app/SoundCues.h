#pragma once
// Plays the game's sound effects from the run's events after each engine frame, so the
// game's own code needs no sound calls: a diamond counted, a swallow, the level complete
// and the game over.
#include <cstdint>
#include <vector>

#include "app/GameSounds.h"
#include "game/flow/RunEvents.h"
#include "platform/engine/UIInput.h"

namespace app {

class SoundCues {
  public:
    // Registers the game's sounds with `audio`.
    explicit SoundCues(pg::audio::Audio& audio)
        : audio_(audio), sounds_(GameSounds::registerWith(audio)) {}
    // Call after every engine frame (each step of a slow frame too): it reads that frame's
    // events, and plays a click for each press a button took.
    void afterFrame();
    // Starts the background music, which loops for as long as the audio lives.
    void startMusic();
    static constexpr float kMusicVolume = 0.35f;

    struct Cue {
        pg::audio::SoundId sound;
        float volume, pitch;
    };
    // The sounds for one frame's events, at `now` seconds of real time (the swallow streak
    // carries over from call to call).
    std::vector<Cue> react(const std::vector<game::RunEvent>& events, double now);
    const GameSounds& sounds() const { return sounds_; }

    // Swallows closer together than this play as one sound; a swallow this long after the
    // one before starts the rising pitch again (seconds of real time).
    static constexpr double kMergeGap = 4.5 / 60.0;
    static constexpr double kStreakGap = 30.5 / 60.0;

  private:
    pg::audio::Audio& audio_;
    GameSounds sounds_;
    std::uint64_t manager_ = 0;                     // object id: addresses are reused across runs
    std::uint64_t clicks_ = pg::UIInput::clicks();  // button presses heard so far
    double lastSwallow_ = -1.0e9;
    int swallowStreak_ = 0;
};

}  // namespace app
