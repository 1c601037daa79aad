#pragma once
// Plays the game's sound effects by watching the game-flow state after each frame, so the
// game's own code needs no sound calls: the score rising is a swallow, the run's diamonds
// rising a diamond, and the two end flags the level complete and the game over.
#include <cstdint>

#include "app/GameSounds.h"

namespace app {

class SoundCues {
  public:
    // Registers the game's sounds with `audio`.
    explicit SoundCues(pg::audio::Audio& audio)
        : audio_(audio), sounds_(GameSounds::registerWith(audio)) {}
    void afterFrame();

  private:
    pg::audio::Audio& audio_;
    GameSounds sounds_;
    const void* manager_ = nullptr;
    int score_ = 0;
    int diamonds_ = 0;
    bool gameOver_ = false;
    bool complete_ = false;
    std::uint64_t lastSwallowFrame_ = 0;
    std::uint64_t frame_ = 0;
    int swallowStreak_ = 0;
};

}  // namespace app
