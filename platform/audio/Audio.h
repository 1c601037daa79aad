#pragma once
// Short sound effects synthesised in code and played through SDL2's audio. Opening may
// fail (no sound device): the game then plays silently. Every call is safe either way.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace pg::audio {

enum class Sound { Swallow, Diamond, LevelComplete, GameOver, Click, Count };

class Audio {
  public:
    static constexpr int sampleRate = 44100;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the default output device; false (and `error`) when there is none.
    bool open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    void close();

    // Starts a sound at `volume` (0..1), its pitch scaled by `pitch`.
    void play(Sound s, float volume = 1.0f, float pitch = 1.0f);
    void setMuted(bool m);
    bool muted() const { return muted_; }

    // The synthesised samples of a sound (mono float, `sampleRate`); exposed for tests.
    const std::vector<float>& samples(Sound s) const { return clips_[static_cast<std::size_t>(s)]; }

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
    std::vector<float> clips_[static_cast<std::size_t>(Sound::Count)];
    std::vector<Voice> voices_;  // guarded by the device lock
};

}  // namespace pg::audio
