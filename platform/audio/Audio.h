#pragma once
// Short sound effects played through SDL2's audio. The game registers the samples of its
// sounds (or synthesises them from tones, below) and plays them by id. Opening may fail (no
// sound device): the game then plays silently. Every call is safe either way.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pg::audio {

// A registered sound. `None` plays nothing; ids of one `Audio` are valid while it lives.
enum class SoundId : std::uint32_t { None = 0 };

// One voice of a synthesised sound: a tone whose frequency glides from `fromHz` to `toHz`
// over `length` seconds from `start`, with a fast attack, an exponential tail (`decay` per
// second) and `harmonics` (0 a pure sine) of odd and even overtones.
struct Tone {
    float start = 0.0f, length = 0.1f;
    float fromHz = 440.0f, toHz = 440.0f;
    float gain = 0.3f, decay = 0.0f, harmonics = 0.0f;
};

// The frequency `semitones` above (below, when negative) the A at 440 Hz.
float noteHz(int semitones);

class Audio {
  public:
    static constexpr int sampleRate = 44100;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The tones mixed into mono float samples at `sampleRate`, scaled down to a peak of 0.9
    // when louder (never up).
    static std::vector<float> synthesise(std::span<const Tone> tones);
    // The tones mixed into a loop exactly `seconds` long: whatever rings past the end is
    // folded back onto the start, so the loop repeats without a seam as long as each tone
    // is shorter than the loop. Scaled down to a peak of 0.9 like `synthesise`.
    static std::vector<float> synthesiseLoop(std::span<const Tone> tones, float seconds);

    // Keeps `samples` (mono float at `sampleRate`) for as long as this object lives. Works
    // whether the device is open or not.
    SoundId registerSound(std::vector<float> samples);
    // The samples of a registered sound; empty for `None` or an id this object never gave.
    const std::vector<float>& samples(SoundId id) const;

    // Opens the default output device; false (and `error`) when there is none.
    bool open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    void close();

    // Starts a sound at `volume` (0..1), its pitch scaled by `pitch`. An unknown id plays
    // nothing.
    void play(SoundId id, float volume = 1.0f, float pitch = 1.0f);
    // Plays a registered sound over and over at `volume`, in place of the loop playing
    // before (one loop at a time: the background music). Muting silences it; it goes on
    // where it was when the sound comes back.
    void playLoop(SoundId id, float volume);
    void stopLoop();
    bool loopPlaying() const { return loop_.clip != nullptr; }
    void setMuted(bool m);
    bool muted() const { return muted_; }

  private:
    struct Voice {
        const std::vector<float>* clip;
        double position;
        float step;
        float volume;
    };
    static void callback(void* user, Uint8* stream, int len);
    void mix(float* out, int frames);

    SDL_AudioDeviceID device_ = 0;
    bool muted_ = false;
    // Each clip stays at one address while voices point at it.
    std::vector<std::unique_ptr<const std::vector<float>>> clips_;
    std::vector<Voice> voices_;             // guarded by the device lock
    Voice loop_{nullptr, 0.0, 1.0f, 0.0f};  // guarded by the device lock
};

}  // namespace pg::audio
