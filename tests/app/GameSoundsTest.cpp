#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/GameSounds.h"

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
                          {"game over", sounds.gameOver, 1.0f, 2.5f}};
    for (const Case& c : cases) {
        const auto& s = audio.samples(c.id);
        ASSERT_FALSE(s.empty()) << c.name;
        float seconds = static_cast<float>(s.size()) / Audio::sampleRate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        float peak = 0.0f;
        double energy = 0.0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 0.9f + 1e-6f) << c.name;
        EXPECT_GT(energy / static_cast<double>(s.size()), 1e-3) << c.name << ": audible";
        EXPECT_LT(std::fabs(s.front()), 0.05f) << c.name;
        EXPECT_LT(std::fabs(s.back()), 0.05f) << c.name;
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_NE(c.id, other.id) << c.name << " / " << other.name;
            }
        }
    }
}

}  // namespace
