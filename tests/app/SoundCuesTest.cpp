#include <gtest/gtest.h>

#include "app/SoundCues.h"
#include "platform/audio/Audio.h"

namespace {

using app::SoundCues;
using game::RunEvent;
using game::RunEventKind;

RunEvent caught(int points = 2) {
    return {RunEventKind::CharacterCaught, game::ScoreKind::Character, points, 0, false, {}};
}

TEST(SoundCues, EachFrameOfEventsPlaysItsSounds) {
    pg::audio::Audio audio;  // never opened: plays nothing, registers all the same
    SoundCues cues(audio);
    const app::GameSounds& s = cues.sounds();
    struct Case {
        const char* name;
        std::vector<RunEvent> events;
        std::vector<pg::audio::SoundId> sounds;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a swallow", {caught()}, {s.swallow}},
        {"a score that did not rise", {caught(0)}, {}},
        {"a diamond wins over its score",
         {{RunEventKind::ObjectScored, game::ScoreKind::Diamond, 1, 0, false, {}},
          {RunEventKind::DiamondCounted, game::ScoreKind::Diamond, 0, 3, false, {}}},
         {s.diamond}},
        {"game over",
         {{RunEventKind::RunEnded, game::ScoreKind::Object, 0, 0, true, {}}},
         {s.gameOver}},
        {"level complete",
         {{RunEventKind::RunEnded, game::ScoreKind::Object, 0, 0, false, {}}},
         {s.levelComplete}},
    };
    double now = 10.0;
    for (const Case& c : cases) {
        now += 1.0;
        const auto played = cues.react(c.events, now);
        ASSERT_EQ(played.size(), c.sounds.size()) << c.name;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_EQ(played[i].sound, c.sounds[i]) << c.name;
    }
}

TEST(SoundCues, SwallowsMergeAndClimbOnRealTime) {
    // The gaps that 60 Hz frames make: a swallow 4 frames after the last one merges into
    // it, 5 frames after plays one step higher, 31 frames after starts the climb again.
    // Time decides, so faster or slower frames change nothing.
    pg::audio::Audio audio;
    SoundCues cues(audio);
    double t = 5.0;
    ASSERT_EQ(cues.react({caught()}, t).size(), 1u);
    EXPECT_TRUE(cues.react({caught()}, t + 4.0 / 60.0).empty());
    t += 5.0 / 60.0;
    auto second = cues.react({caught()}, t);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0].pitch, 1.04f);
    t += 0.4;
    auto third = cues.react({caught()}, t);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_FLOAT_EQ(third[0].pitch, 1.08f);
    auto fresh = cues.react({caught()}, t + 31.0 / 60.0);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_FLOAT_EQ(fresh[0].pitch, 1.0f);
}

}  // namespace
