#pragma once
// The game's sound effects: how each is synthesised, registered with the audio layer.
#include <vector>

#include "platform/audio/Audio.h"

namespace app {

struct GameSounds {
    pg::audio::SoundId swallow{}, diamond{}, levelComplete{}, gameOver{};

    // The tones of each sound.
    static std::vector<pg::audio::Tone> swallowTones();
    static std::vector<pg::audio::Tone> diamondTones();
    static std::vector<pg::audio::Tone> levelCompleteTones();
    static std::vector<pg::audio::Tone> gameOverTones();

    // Synthesises every sound into `audio`.
    static GameSounds registerWith(pg::audio::Audio& audio);
};

}  // namespace app
