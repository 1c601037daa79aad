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
        tones.push_back({0.11f * i, 0.22f, noteHz(notes[i]), noteHz(notes[i]), 0.3f, 5.0f, 0.35f});
    for (int n : {15, 19, 22})
        tones.push_back({0.44f, 0.8f, noteHz(n), noteHz(n), 0.2f, 2.8f, 0.3f});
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

// A short soft tick: a button took the press.
std::vector<Tone> GameSounds::clickTones() {
    return {{0.0f, 0.035f, 1900.0f, 1300.0f, 0.22f, 70.0f, 0.2f},
            {0.0f, 0.045f, 640.0f, 420.0f, 0.18f, 55.0f, 0.0f}};
}

// Four bars at 96 beats a minute over C, A minor, F and G: a low root on the first and
// third beats, a quiet held chord, and a soft arpeggio in eighths. Every tone dies away
// inside the bar after its own, so the folded loop repeats without a seam.
std::vector<Tone> GameSounds::musicTones() {
    constexpr float beat = kMusicSeconds / 16.0f, bar = 4.0f * beat;
    struct Chord {
        int root;
        int notes[3];
    };
    const Chord chords[] = {
        {-21, {-9, -5, -2}},    // C: C4 E4 G4
        {-24, {-12, -9, -5}},   // A minor: A3 C4 E4
        {-28, {-16, -12, -9}},  // F: F3 A3 C4
        {-26, {-14, -10, -7}},  // G: G3 B3 D4
    };
    const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    std::vector<Tone> tones;
    for (int b = 0; b < 4; ++b) {
        const Chord& c = chords[b];
        const float t0 = bar * b;
        for (int half = 0; half < 2; ++half) {
            const float f = noteHz(c.root);
            tones.push_back({t0 + 2.0f * beat * half, 1.3f, f, f, 0.16f, 2.2f, 0.25f});
        }
        for (int n : c.notes) {
            const float f = noteHz(n);
            tones.push_back({t0, bar + 0.3f, f, f, 0.035f, 0.9f, 0.05f});
        }
        for (int i = 0; i < 8; ++i) {
            const float f = noteHz(c.notes[arp[i]] + 12);
            tones.push_back({t0 + 0.5f * beat * i, 0.6f, f, f, 0.045f, 6.0f, 0.0f});
        }
    }
    return tones;
}

GameSounds GameSounds::registerWith(pg::audio::Audio& audio) {
    using pg::audio::Audio;
    GameSounds s;
    s.swallow = audio.registerSound(Audio::synthesise(swallowTones()));
    s.diamond = audio.registerSound(Audio::synthesise(diamondTones()));
    s.levelComplete = audio.registerSound(Audio::synthesise(levelCompleteTones()));
    s.gameOver = audio.registerSound(Audio::synthesise(gameOverTones()));
    s.click = audio.registerSound(Audio::synthesise(clickTones()));
    s.music = audio.registerSound(Audio::synthesiseLoop(musicTones(), kMusicSeconds));
    return s;
}

}  // namespace app
