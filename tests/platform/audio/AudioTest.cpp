#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace {

using pg::audio::Audio;
using pg::audio::SoundId;
using pg::audio::Tone;

TEST(Audio, TonesAreMixedIntoOneClipLimitedInPeakAndFreeOfClicks) {
    struct Case {
        const char* name;
        std::vector<Tone> tones;
        float seconds;  // the end of the last tone
        bool limited;   // loud enough to be scaled down to the peak limit
    };
    const Case cases[] = {
        {"one quiet tone", {{0.0f, 0.2f, 440.0f, 440.0f, 0.3f, 0.0f, 0.0f}}, 0.2f, false},
        {"a glide with overtones", {{0.0f, 0.1f, 900.0f, 300.0f, 0.4f, 20.0f, 0.6f}}, 0.1f, false},
        {"overlapping loud tones",
         {{0.0f, 0.3f, 220.0f, 220.0f, 0.8f, 1.0f, 0.3f},
          {0.1f, 0.5f, 330.0f, 330.0f, 0.8f, 1.0f, 0.3f}},
         0.6f,
         true},
        {"a late tone leaves silence before it",
         {{0.25f, 0.1f, 660.0f, 660.0f, 0.3f, 0.0f, 0.0f}},
         0.35f,
         false},
    };
    for (const Case& c : cases) {
        const std::vector<float> s = Audio::synthesise(c.tones);
        ASSERT_FALSE(s.empty()) << c.name;
        EXPECT_NEAR(static_cast<float>(s.size()) / Audio::sampleRate, c.seconds, 1e-3f) << c.name;
        float peak = 0.0f;
        double energy = 0.0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 0.9f + 1e-6f) << c.name;
        if (c.limited) {
            EXPECT_NEAR(peak, 0.9f, 1e-4f) << c.name;
        }
        EXPECT_GT(energy / static_cast<double>(s.size()), 1e-4) << c.name << ": audible";
        EXPECT_LT(std::fabs(s.front()), 0.05f) << c.name;
        EXPECT_LT(std::fabs(s.back()), 0.05f) << c.name;
    }
    EXPECT_TRUE(Audio::synthesise({}).empty());
    const Tone nothing[] = {{0.0f, 0.0f, 440.0f, 440.0f, 0.3f, 0.0f, 0.0f},
                            {-1.0f, 0.2f, 440.0f, 440.0f, 0.3f, 0.0f, 0.0f}};
    EXPECT_TRUE(Audio::synthesise(nothing).empty()) << "empty or misplaced tones add nothing";
}

TEST(Audio, RegisteredSoundsKeepTheirSamplesUnderTheirOwnIds) {
    Audio audio;
    const std::vector<float> a{0.0f, 0.5f, -0.5f, 0.0f}, b{0.0f, 0.1f, 0.0f};
    const SoundId first = audio.registerSound(a);
    const SoundId second = audio.registerSound(b);
    EXPECT_NE(first, SoundId::None);
    EXPECT_NE(second, SoundId::None);
    EXPECT_NE(first, second);
    const float* kept = audio.samples(first).data();
    for (int i = 0; i < 100; ++i) audio.registerSound(std::vector<float>(8, 0.0f));
    EXPECT_EQ(audio.samples(first), a);
    EXPECT_EQ(audio.samples(first).data(), kept) << "a playing clip never moves";
    EXPECT_EQ(audio.samples(second), b);
    EXPECT_TRUE(audio.samples(SoundId::None).empty());
    EXPECT_TRUE(audio.samples(static_cast<SoundId>(9999)).empty());
}

TEST(Audio, PlayingWithoutADeviceOrMutedOrUnknownIsHarmless) {
    Audio audio;
    const SoundId s = audio.registerSound(std::vector<float>(400, 0.1f));
    EXPECT_FALSE(audio.isOpen());
    audio.play(s);
    audio.play(SoundId::None);
    audio.play(static_cast<SoundId>(77));
    audio.setMuted(true);
    EXPECT_TRUE(audio.muted());
    audio.play(s);
    audio.setMuted(false);
    EXPECT_FALSE(audio.muted());
}

// A sound device that cannot be opened is one line of the game's own (printed by its caller),
// not the sound library's search written out step by step.
TEST(Audio, AFailedDeviceOpenWritesNothingToStderr) {
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string keepDriver = oldDriver ? oldDriver : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:97", 1);  // no machine has a 98th card
    char path[] = "/tmp/pitgobbler-audio-stderr-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(capture, 2);
    bool opened = false;
    std::string error;
    {
        Audio audio;
        opened = audio.open(error);
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(capture);
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    std::remove(path);
    unsetenv("AUDIODEV");
    if (oldDriver)
        setenv("SDL_AUDIODRIVER", keepDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (opened) GTEST_SKIP() << "this machine opened the sound device anyway";
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(written.str(), "");
}

// A loop is exactly as long as asked, and whatever rings past its end is folded onto its
// start: played over and over it sounds as the tones would, with no seam where it wraps.
TEST(Audio, ALoopFoldsItsTailOntoItsStartAndWrapsWithoutASeam) {
    const float seconds = 0.5f;
    // One tone rings over the end; a long plain sine would break at the wrap if it were cut.
    const Tone tones[] = {{0.1f, 0.3f, 300.0f, 300.0f, 0.3f, 2.0f, 0.0f},
                          {0.35f, 0.4f, 523.0f, 523.0f, 0.3f, 3.0f, 0.2f}};
    const std::vector<float> loop = Audio::synthesiseLoop(tones, seconds);
    const std::vector<float> flat = Audio::synthesise(tones);
    const auto n = static_cast<std::size_t>(seconds * Audio::sampleRate);
    ASSERT_EQ(loop.size(), n);
    ASSERT_GT(flat.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const float folded = flat[i] + (i + n < flat.size() ? flat[i + n] : 0.0f);
        ASSERT_NEAR(loop[i], folded, 1e-6f) << i;
    }
    // Across the wrap the signal moves no more than between any two neighbours inside.
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < n; ++i)
        largestStep = std::max(largestStep, std::fabs(loop[i] - loop[i - 1]));
    EXPECT_LE(std::fabs(loop.front() - loop.back()), largestStep);
    EXPECT_GT(std::fabs(loop[0]), 1e-3f) << "the tail reaches the start";
    EXPECT_TRUE(Audio::synthesiseLoop(tones, 0.0f).empty());

    // The loop plays whether a device is open or not, and stops when asked.
    Audio audio;
    EXPECT_FALSE(audio.loopPlaying());
    audio.playLoop(SoundId::None, 0.5f);
    EXPECT_FALSE(audio.loopPlaying()) << "nothing to loop";
    audio.playLoop(audio.registerSound(loop), 0.5f);
    EXPECT_TRUE(audio.loopPlaying());
    audio.setMuted(true);
    EXPECT_TRUE(audio.loopPlaying()) << "muting silences the loop, it goes on after";
    audio.stopLoop();
    EXPECT_FALSE(audio.loopPlaying());
}

}  // namespace
