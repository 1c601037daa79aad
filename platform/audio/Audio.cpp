#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if __has_include(<alsa/asoundlib.h>)
#include <alsa/asoundlib.h>
#define PITGOBBLER_HAVE_ALSA 1
#endif

namespace pg::audio {

namespace {

constexpr float kTau = 6.2831853f;

float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// A tone whose frequency glides from f0 to f1, with a fast attack and an exponential tail.
void addTone(std::vector<float>& out, float start, float length, float f0, float f1, float gain,
             float decay, float harmonics) {
    const int sr = Audio::sampleRate;
    auto first = static_cast<std::size_t>(start * sr);
    auto count = static_cast<std::size_t>(length * sr);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / sr;
        float k = t / length;
        float f = f0 + (f1 - f0) * k;
        phase += static_cast<double>(kTau * f / sr);
        float p = static_cast<float>(phase);
        float attack = std::min(1.0f, t / 0.006f);
        float release = std::min(1.0f, (length - t) / 0.02f);
        float env = attack * release * std::exp(-decay * t);
        float wave = std::sin(p) + harmonics * std::sin(3.0f * p) / 3.0f +
                     harmonics * 0.5f * std::sin(2.0f * p) / 2.0f;
        out[first + i] += gain * env * wave;
    }
}

std::vector<float> synthesise(Sound s) {
    std::vector<float> o;
    switch (s) {
        case Sound::Swallow:  // a round "bloop" falling in pitch
            addTone(o, 0.0f, 0.16f, 520.0f, 150.0f, 0.55f, 14.0f, 0.15f);
            addTone(o, 0.0f, 0.08f, 1040.0f, 300.0f, 0.12f, 30.0f, 0.0f);
            break;
        case Sound::Diamond:  // a bright two-note chime
            addTone(o, 0.0f, 0.35f, noteHz(19), noteHz(19), 0.32f, 9.0f, 0.0f);
            addTone(o, 0.06f, 0.45f, noteHz(26), noteHz(26), 0.30f, 7.0f, 0.0f);
            addTone(o, 0.06f, 0.3f, noteHz(38), noteHz(38), 0.08f, 12.0f, 0.0f);
            break;
        case Sound::LevelComplete: {  // rising arpeggio into a held major chord
            const int notes[] = {3, 7, 10, 15};
            for (int i = 0; i < 4; ++i)
                addTone(o, 0.11f * i, 0.22f, noteHz(notes[i]), noteHz(notes[i]), 0.3f, 5.0f, 0.35f);
            for (int n : {15, 19, 22})
                addTone(o, 0.44f, 0.8f, noteHz(n), noteHz(n), 0.2f, 2.8f, 0.3f);
            break;
        }
        case Sound::GameOver: {  // a sad descending "wah wah wah"
            const int notes[] = {-2, -3, -4};
            for (int i = 0; i < 3; ++i)
                addTone(o, 0.28f * i, 0.3f, noteHz(notes[i]), noteHz(notes[i]) * 0.98f, 0.32f, 3.0f,
                        0.6f);
            addTone(o, 0.84f, 0.75f, noteHz(-5), noteHz(-6), 0.34f, 2.0f, 0.6f);
            break;
        }
        case Sound::Click:
            addTone(o, 0.0f, 0.05f, 1500.0f, 900.0f, 0.3f, 60.0f, 0.0f);
            break;
        case Sound::Count:
            break;
    }
    float peak = 0.0f;
    for (float v : o) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9f)
        for (float& v : o) v *= 0.9f / peak;
    return o;
}

#if PITGOBBLER_HAVE_ALSA
// ALSA's library writes each step of a failed device search to stderr (eight lines on a
// machine without a sound card). The caller reports the failure in one line of its own, so
// those lines are dropped while the device opens; later messages are ALSA's to print.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct AlsaQuietScope {
    AlsaQuietScope() { snd_lib_error_set_handler(&quietAlsa); }
    ~AlsaQuietScope() { snd_lib_error_set_handler(nullptr); }
};
#else
struct AlsaQuietScope {};
#endif

}  // namespace

Audio::Audio() {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Sound::Count); ++i)
        clips_[i] = synthesise(static_cast<Sound>(i));
}

Audio::~Audio() {
    close();
}

bool Audio::open(std::string& error) {
    if (device_) return true;
    AlsaQuietScope quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Audio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    voices_.reserve(32);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::play(Sound s, float volume, float pitch) {
    if (!device_ || muted_ || s == Sound::Count) return;
    SDL_LockAudioDevice(device_);
    if (voices_.size() < 24)
        voices_.push_back({&clips_[static_cast<std::size_t>(s)], 0.0, std::max(0.25f, pitch),
                           std::clamp(volume, 0.0f, 1.0f)});
    SDL_UnlockAudioDevice(device_);
}

void Audio::setMuted(bool m) {
    muted_ = m;
    if (m && device_) {
        SDL_LockAudioDevice(device_);
        voices_.clear();
        SDL_UnlockAudioDevice(device_);
    }
}

void Audio::callback(void* user, Uint8* stream, int len) {
    static_cast<Audio*>(user)->mix(reinterpret_cast<float*>(stream),
                                   len / static_cast<int>(sizeof(float)));
}

void Audio::mix(float* out, int frames) {
    std::memset(out, 0, static_cast<std::size_t>(frames) * sizeof(float));
    for (Voice& v : voices_) {
        const std::vector<float>& c = *v.clip;
        for (int i = 0; i < frames; ++i) {
            auto idx = static_cast<std::size_t>(v.position);
            if (idx + 1 >= c.size()) {
                v.position = static_cast<double>(c.size());
                break;
            }
            float f = static_cast<float>(v.position - static_cast<double>(idx));
            out[i] += v.volume * (c[idx] * (1.0f - f) + c[idx + 1] * f);
            v.position += v.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position + 1.0 >= v.clip->size(); });
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace pg::audio
