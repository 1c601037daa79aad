#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/audio/Audio.h"

namespace {

using pg::audio::Audio;
using pg::audio::Sound;

TEST(Audio, EverySoundIsSynthesisedShortAndWithoutClipping) {
    Audio audio;
    struct Case {
        Sound sound;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{Sound::Swallow, 0.1f, 0.4f},
                          {Sound::Diamond, 0.2f, 0.8f},
                          {Sound::LevelComplete, 0.8f, 2.0f},
                          {Sound::GameOver, 1.0f, 2.5f},
                          {Sound::Click, 0.02f, 0.2f}};
    for (const Case& c : cases) {
        const auto& s = audio.samples(c.sound);
        float seconds = static_cast<float>(s.size()) / Audio::sampleRate;
        EXPECT_GE(seconds, c.minSeconds) << static_cast<int>(c.sound);
        EXPECT_LE(seconds, c.maxSeconds) << static_cast<int>(c.sound);
        float peak = 0.0f;
        double energy = 0.0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 0.9f + 1e-6f);
        EXPECT_GT(energy / static_cast<double>(s.size()), 1e-3) << "audible";
        // Starts and ends without a click.
        EXPECT_LT(std::fabs(s.front()), 0.05f);
        EXPECT_LT(std::fabs(s.back()), 0.05f);
    }
}

TEST(Audio, PlayingWithoutADeviceOrMutedIsHarmless) {
    Audio audio;
    EXPECT_FALSE(audio.isOpen());
    audio.play(Sound::Swallow);
    audio.setMuted(true);
    EXPECT_TRUE(audio.muted());
    audio.play(Sound::Diamond);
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
    if (oldDriver) setenv("SDL_AUDIODRIVER", keepDriver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    if (opened) GTEST_SKIP() << "this machine opened the sound device anyway";
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(written.str(), "");
}

}  // namespace
