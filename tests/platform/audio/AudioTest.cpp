#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

}  // namespace
