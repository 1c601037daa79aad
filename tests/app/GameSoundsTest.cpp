/*
 * Registers the game's sounds with an Audio object and measures the sample buffers it hands back,
 * without playing anything. The short effects run through one table of ids and length limits, so
 * each gets the same checks of length, peak, energy and quiet ends. The music is tested apart,
 * because it has to wrap from its last sample to its first and keep sounding throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/GameSounds.h"
#include "app/SoundCues.h"

namespace {

using app::GameSounds;
using pg::audio::Audio;
using pg::audio::SoundId;

TEST(GameSounds, EverySoundIsRegisteredShortAudibleAndWithoutClipping) {
    Audio audio;
    const GameSounds sounds = GameSounds::registerWith(audio);
    struct Case {
        const char* name;
        SoundId id;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{"swallow", sounds.swallow, 0.1f, 0.4f},
                          {"diamond", sounds.diamond, 0.2f, 0.8f},
                          {"level complete", sounds.levelComplete, 0.8f, 2.0f},
                          {"game over", sounds.gameOver, 1.0f, 2.5f},
                          {"click", sounds.click, 0.02f, 0.1f}};
    for (const Case& c : cases) {
        const auto& s = audio.samples(c.id);
        ASSERT_FALSE(s.empty()) << c.name;
        float seconds = static_cast<float>(s.size()) / Audio::sampleRate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        float peak = 0.0f;
        double energy = 0.0;
        // Energy is summed in double, as thousands of small float squares would lose precision.
        // The mean square limit of 1e-3 below equals an RMS level of about 0.03.
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 0.9f + 1e-6f) << c.name;
        EXPECT_GT(energy / static_cast<double>(s.size()), 1e-3) << c.name << ": audible";
        // An effect that began or ended far from zero would jump there and be heard as a click.
        EXPECT_LT(std::fabs(s.front()), 0.05f) << c.name;
        EXPECT_LT(std::fabs(s.back()), 0.05f) << c.name;
        for (const Case& other : cases) {
            // Rows are told apart by address, not by id, so two effects sharing one id still fail.
            if (&other != &c) {
                EXPECT_NE(c.id, other.id) << c.name << " / " << other.name;
            }
        }
    }
}

// The background music is one seamless turn of its loop, quieter than the effects over it,
// and never silent for long.
TEST(GameSounds, TheMusicIsASoftSeamlessLoop) {
    Audio audio;
    const GameSounds sounds = GameSounds::registerWith(audio);
    const auto& m = audio.samples(sounds.music);
    ASSERT_EQ(m.size(), static_cast<std::size_t>(GameSounds::kMusicSeconds * Audio::sampleRate));
    EXPECT_NE(sounds.music, sounds.click);
    float peak = 0.0f, largestStep = 0.0f;
    for (std::size_t i = 0; i < m.size(); ++i) {
        ASSERT_TRUE(std::isfinite(m[i]));
        peak = std::max(peak, std::fabs(m[i]));
        // The largest jump between neighbours inside the loop becomes the limit for the jump at
        // the wrap.
        if (i > 0) largestStep = std::max(largestStep, std::fabs(m[i] - m[i - 1]));
    }
    EXPECT_LE(std::fabs(m.front() - m.back()), largestStep) << "no step where it wraps";
    // Played at its volume it stays well under the effects' peak of 0.9.
    EXPECT_LT(peak * app::SoundCues::kMusicVolume, 0.35f);
    // Every quarter second holds sound.
    const std::size_t quarter = Audio::sampleRate / 4;
    // Only whole quarters are measured; a shorter rest at the end is skipped, which keeps the
    // inner loop inside the buffer.
    for (std::size_t at = 0; at + quarter <= m.size(); at += quarter) {
        double energy = 0.0;
        for (std::size_t i = at; i < at + quarter; ++i) energy += static_cast<double>(m[i]) * m[i];
        EXPECT_GT(energy / static_cast<double>(quarter), 1e-5) << at;
    }
}

}  // namespace
