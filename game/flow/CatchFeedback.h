#pragma once
// What the player feels of the catches beyond the score labels: a word of praise when a
// streak of close swallows grows long, and the moments that shake the picture (a big catch,
// a burst of many, a diamond). Both are fed one swallow at a time with the scene time it
// happened at, and answer from time alone, never from frame counts.
#include <array>
#include <cstddef>
#include <optional>

#include "game/flow/ScoreKind.h"

namespace game {

// Swallows that come within `kStreakGap` of each other make a streak. A streak that reaches
// a threshold earns that threshold's word; each word at most once a streak and only ever a
// higher one, and never within `kQuiet` of the last word (a word earned during the quiet
// shows when it ends, if the streak still goes on).
class StreakPraise {
  public:
    static constexpr float kStreakGap = 0.6f;  // seconds between two swallows of a streak
    static constexpr float kQuiet = 6.0f;      // seconds from one word to the next
    struct Word {
        int streak;  // swallows in a row that earn it
        const char* text;
    };
    static constexpr std::array<Word, 3> kWords{
        {{30, "GREAT!"}, {80, "AWESOME!"}, {160, "AMAZING!"}}};

    // A swallow at `now`: the word it earns, if any.
    std::optional<const char*> swallow(float now);
    // A moment without a swallow: a word held back by the quiet, once the quiet is over.
    std::optional<const char*> tick(float now);

    int streak() const { return streak_; }

  private:
    std::optional<const char*> offer(float now);
    int streak_ = 0;
    std::size_t praised_ = 0;  // words this streak has had
    float lastSwallow_ = -1e9f;
    float lastWord_ = -1e9f;
};

// When a catch shakes the picture, and how hard (the shake's starting amplitude in world
// units at the camera's nearest framing; 0: no shake). A prop well above a crowd figure's
// size and a diamond shake on their own; crowd figures shake as a burst, `kBurst` of them
// within `kBurstWindow`. After a shake nothing shakes for `kRest` (a shower of diamonds is
// one shake, not a tremor), and the burst count starts again after it.
class ShakeTriggers {
  public:
    static constexpr float kBigCatch = 0.06f;
    static constexpr float kDiamond = 0.09f;
    static constexpr float kBurstShake = 0.05f;
    static constexpr int kBurst = 20;
    static constexpr float kBurstWindow = 0.6f;  // seconds
    static constexpr float kRest = 1.2f;         // seconds

    float swallow(ScoreKind kind, float now);

  private:
    std::array<float, kBurst> recent_{};  // times of the last swallows, a ring
    std::size_t next_ = 0;
    int counted_ = 0;  // swallows in the ring since the last shake
    float lastShake_ = -1e9f;
};

}  // namespace game
