/*
 * Synthesises sounds from tone descriptions and plays them through an SDL audio device. Tones
 * become sample buffers, registerSound() stores a buffer and returns an id, and play() or
 * playLoop() points a voice at it. SDL's audio thread then calls callback(), and mix() adds the
 * voices and the loop into the output. The voices, the loop and the mute flag are shared with that
 * thread, so they are changed under the device lock while a device is open.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if __has_include(<alsa/asoundlib.h>)
#include <alsa/asoundlib.h>
// Where the header is absent the macro stays undefined, which #if reads as 0.
#define PITGOBBLER_HAVE_ALSA 1
#endif

namespace pg::audio {

namespace {

constexpr float kTau = 6.2831853f;

// A tone whose frequency glides from f0 to f1, with a fast attack and an exponential tail.
void addTone(std::vector<float>& out, const Tone& tone) {
    const int sr = Audio::sampleRate;
    const float length = tone.length, f0 = tone.fromHz, f1 = tone.toHz;
    const float gain = tone.gain, decay = tone.decay, harmonics = tone.harmonics;
    // Written as negated comparisons so that NaN is rejected too.
    if (!(length > 0.0f) || !(tone.start >= 0.0f)) return;
    auto first = static_cast<std::size_t>(tone.start * sr);
    auto count = static_cast<std::size_t>(length * sr);
    // Grows the buffer but never shrinks it, so tones may overlap or come in any order; samples
    // are added to what is there.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / sr;
        float k = t / length;
        float f = f0 + (f1 - f0) * k;
        // The phase is summed step by step because the frequency changes during the glide. Each
        // sample continues from the last angle, so the wave has no jumps.
        phase += static_cast<double>(kTau * f / sr);
        float p = static_cast<float>(phase);
        // Ramps up over the first 6 ms and down over the last 20 ms to avoid clicks: 3 ms in,
        // attack is 0.5.
        float attack = std::min(1.0f, t / 0.006f);
        float release = std::min(1.0f, (length - t) / 0.02f);
        float env = attack * release * std::exp(-decay * t);
        // The third harmonic gets harmonics / 3 and the second harmonics / 4: with 0.6 these are
        // 0.2 and 0.15 of the fundamental.
        float wave = std::sin(p) + harmonics * std::sin(3.0f * p) / 3.0f +
                     harmonics * 0.5f * std::sin(2.0f * p) / 2.0f;
        out[first + i] += gain * env * wave;
    }
}

#if PITGOBBLER_HAVE_ALSA
// ALSA's library writes each step of a failed device search to stderr (eight lines on a
// machine without a sound card). The caller reports the failure in one line of its own, so
// those lines are dropped while the device opens; later messages are ALSA's to print.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The handler is global to the ALSA library; passing null restores its default.
struct AlsaQuietScope {
    AlsaQuietScope() { snd_lib_error_set_handler(&quietAlsa); }
    ~AlsaQuietScope() { snd_lib_error_set_handler(nullptr); }
};
#else
struct AlsaQuietScope {};
#endif

}  // namespace

// Semitones count from A at 440 Hz: 12 gives 880 and -12 gives 220.
float noteHz(int semitones) {
    return 440.0f * std::pow(2.0f, semitones / 12.0f);
}

std::vector<float> Audio::synthesise(std::span<const Tone> tones) {
    std::vector<float> o;
    for (const Tone& t : tones) addTone(o, t);
    float peak = 0.0f;
    for (float v : o) peak = std::max(peak, std::fabs(v));
    // Only loud mixes are scaled: a peak of 1.8 halves every sample, while a peak of 0.5 is left
    // alone.
    if (peak > 0.9f)
        for (float& v : o) v *= 0.9f / peak;
    return o;
}

std::vector<float> Audio::synthesiseLoop(std::span<const Tone> tones, float seconds) {
    const auto length = static_cast<std::size_t>(std::max(0.0f, seconds) * sampleRate);
    if (length == 0) return {};
    std::vector<float> rung;
    for (const Tone& t : tones) addTone(rung, t);
    std::vector<float> o(length, 0.0f);
    // Whatever rings past the end wraps onto the start, so the seam is not cut off. In a loop of
    // 1000 samples, sample 1200 is added to sample 200.
    for (std::size_t i = 0; i < rung.size(); ++i) o[i % length] += rung[i];
    float peak = 0.0f;
    for (float v : o) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9f)
        for (float& v : o) v *= 0.9f / peak;
    return o;
}

Audio::Audio() = default;

SoundId Audio::registerSound(std::vector<float> samples) {
    // Each clip has its own allocation, so the pointers held by voices stay valid when clips_
    // grows.
    clips_.push_back(std::make_unique<const std::vector<float>>(std::move(samples)));
    // The id is the index plus one; 0 is left to mean no sound.
    return static_cast<SoundId>(clips_.size());
}

const std::vector<float>& Audio::samples(SoundId id) const {
    // Unknown ids get this shared empty clip, which play() and playLoop() reject by its size.
    static const std::vector<float> none;
    const auto index = static_cast<std::size_t>(id);
    return index == 0 || index > clips_.size() ? none : *clips_[index - 1];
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
    // Allowing no format changes makes SDL convert for the hardware, so mix() can rely on mono
    // floats at sampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Done while the new device is still paused, before the callback can run. The room for 32
    // exceeds the 24 voices play() allows, so adding one does not reallocate under the lock.
    voices_.reserve(32);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::close() {
    if (!device_) return;
    // Closing the device ends its callbacks, so the mixer no longer runs when this returns.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::play(SoundId id, float volume, float pitch) {
    const std::vector<float>& clip = samples(id);
    // Interpolation reads two neighbouring samples, hence the minimum of two.
    if (!device_ || muted_ || clip.size() < 2) return;
    SDL_LockAudioDevice(device_);
    // With 24 voices sounding, a new sound is dropped rather than cutting off an older one.
    if (voices_.size() < 24)
        voices_.push_back({&clip, 0.0, std::max(0.25f, pitch), std::clamp(volume, 0.0f, 1.0f)});
    SDL_UnlockAudioDevice(device_);
}

void Audio::playLoop(SoundId id, float volume) {
    const std::vector<float>& clip = samples(id);
    if (clip.size() < 2) return;
    const Voice loop{&clip, 0.0, 1.0f, std::clamp(volume, 0.0f, 1.0f)};
    // With no device there is no callback to guard against. The loop is remembered and starts once
    // a device is opened.
    if (!device_) {
        loop_ = loop;
        return;
    }
    SDL_LockAudioDevice(device_);
    loop_ = loop;
    SDL_UnlockAudioDevice(device_);
}

void Audio::stopLoop() {
    if (device_) SDL_LockAudioDevice(device_);
    loop_.clip = nullptr;
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Audio::setMuted(bool m) {
    if (!device_) {
        muted_ = m;
        return;
    }
    SDL_LockAudioDevice(device_);
    muted_ = m;
    // One-shot sounds are discarded, but the loop keeps its place and resumes from there when
    // unmuted.
    if (m) voices_.clear();
    SDL_UnlockAudioDevice(device_);
}

void Audio::callback(void* user, Uint8* stream, int len) {
    // SDL gives the length in bytes; with one channel, each float is one frame.
    static_cast<Audio*>(user)->mix(reinterpret_cast<float*>(stream),
                                   len / static_cast<int>(sizeof(float)));
}

// Runs on SDL's audio thread, with the device lock held by SDL during the callback.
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
            // Blends two samples by the fractional position: at 10.25 it takes 0.75 of sample 10
            // and 0.25 of sample 11. A step of 2 plays the clip an octave higher in half the time.
            out[i] += v.volume * (c[idx] * (1.0f - f) + c[idx + 1] * f);
            v.position += v.step;
        }
    }
    // Also removes a voice that reached its last sample exactly at the end of this block.
    std::erase_if(voices_, [](const Voice& v) { return v.position + 1.0 >= v.clip->size(); });
    if (loop_.clip && !muted_) {
        const std::vector<float>& c = *loop_.clip;
        std::size_t idx = static_cast<std::size_t>(loop_.position) % c.size();
        for (int i = 0; i < frames; ++i) {
            // The loop advances by whole samples and ignores step, so it needs no interpolation
            // across the seam.
            out[i] += loop_.volume * c[idx];
            if (++idx == c.size()) idx = 0;
        }
        loop_.position = static_cast<double>(idx);
    }
    // Overlapping voices can add up beyond full scale, so the sum is limited last.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace pg::audio
