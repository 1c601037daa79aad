#include "app/GameSounds.h"

namespace app {

using pg::audio::noteHz;
using pg::audio::Tone;

// A round "bloop" falling in pitch.
std::vector<Tone> GameSounds::swallowTones() {
    return {{0.0f, 0.16f, 520.0f, 150.0f, 0.55f, 14.0f, 0.15f},
            {0.0f, 0.08f, 1040.0f, 300.0f, 0.12f, 30.0f, 0.0f}};
}

// A bright two-note chime.
std::vector<Tone> GameSounds::diamondTones() {
    return {{0.0f, 0.35f, noteHz(19), noteHz(19), 0.32f, 9.0f, 0.0f},
            {0.06f, 0.45f, noteHz(26), noteHz(26), 0.30f, 7.0f, 0.0f},
            {0.06f, 0.3f, noteHz(38), noteHz(38), 0.08f, 12.0f, 0.0f}};
}

// A rising arpeggio into a held major chord.
std::vector<Tone> GameSounds::levelCompleteTones() {
    std::vector<Tone> tones;
    const int notes[] = {3, 7, 10, 15};
    for (int i = 0; i < 4; ++i)
        tones.push_back(
            {0.11f * i, 0.22f, noteHz(notes[i]), noteHz(notes[i]), 0.3f, 5.0f, 0.35f});
    for (int n : {15, 19, 22}) tones.push_back({0.44f, 0.8f, noteHz(n), noteHz(n), 0.2f, 2.8f, 0.3f});
    return tones;
}

// A sad descending "wah wah wah".
std::vector<Tone> GameSounds::gameOverTones() {
    std::vector<Tone> tones;
    const int notes[] = {-2, -3, -4};
    for (int i = 0; i < 3; ++i)
        tones.push_back(
            {0.28f * i, 0.3f, noteHz(notes[i]), noteHz(notes[i]) * 0.98f, 0.32f, 3.0f, 0.6f});
    tones.push_back({0.84f, 0.75f, noteHz(-5), noteHz(-6), 0.34f, 2.0f, 0.6f});
    return tones;
}

GameSounds GameSounds::registerWith(pg::audio::Audio& audio) {
    using pg::audio::Audio;
    GameSounds s;
    s.swallow = audio.registerSound(Audio::synthesise(swallowTones()));
    s.diamond = audio.registerSound(Audio::synthesise(diamondTones()));
    s.levelComplete = audio.registerSound(Audio::synthesise(levelCompleteTones()));
    s.gameOver = audio.registerSound(Audio::synthesise(gameOverTones()));
    return s;
}

}  // namespace app
