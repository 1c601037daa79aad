#pragma once
// The game's sound effects: how each is synthesised, registered with the audio layer.
#include <vector>

#include "platform/audio/Audio.h"

namespace app {

struct GameSounds {
    pg::audio::SoundId swallow{}, diamond{}, levelComplete{}, gameOver{}, click{}, music{};

    // The tones of each sound.
    static std::vector<pg::audio::Tone> swallowTones();
    static std::vector<pg::audio::Tone> diamondTones();
    static std::vector<pg::audio::Tone> levelCompleteTones();
    static std::vector<pg::audio::Tone> gameOverTones();
    static std::vector<pg::audio::Tone> clickTones();
    // The background music: tones of one turn of a loop `kMusicSeconds` long.
    static std::vector<pg::audio::Tone> musicTones();
    static constexpr float kMusicSeconds = 10.0f;

    // Synthesises every sound into `audio`.
    static GameSounds registerWith(pg::audio::Audio& audio);
};

}  // namespace app
