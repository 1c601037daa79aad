/*
 * Both classes judge a swallow by comparing the caller's clock with times they stored earlier, so
 * that clock must not run backwards. Swallows and idle ticks share one offer step, which alone
 * records a word as given.
 */
#include "game/flow/CatchFeedback.h"

namespace game {

std::optional<const char*> StreakPraise::swallow(float now) {
    if (now - lastSwallow_ > kStreakGap) {
        streak_ = 0;
        praised_ = 0;
    }
    lastSwallow_ = now;
    ++streak_;
    return offer(now);
}

std::optional<const char*> StreakPraise::tick(float now) {
    if (now - lastSwallow_ > kStreakGap) return std::nullopt;  // the streak is over
    return offer(now);
}

std::optional<const char*> StreakPraise::offer(float now) {
    std::size_t earned = 0;
    while (earned < kWords.size() && streak_ >= kWords[earned].streak) ++earned;
    // If the quiet ends with the streak at 85 and no word given yet, earned is 2: "AWESOME!" shows
    // and "GREAT!" is skipped.
    if (earned <= praised_ || now - lastWord_ < kQuiet) return std::nullopt;
    praised_ = earned;
    lastWord_ = now;
    return kWords[earned - 1].text;
}

float ShakeTriggers::swallow(ScoreKind kind, float now) {
    if (now - lastShake_ < kRest) return 0.0f;
    float kick = 0.0f;
    switch (kind) {
        case ScoreKind::Diamond:
            kick = kDiamond;
            break;
        case ScoreKind::PropCube:
            kick = kBigCatch;
            break;
        case ScoreKind::BonusPrize:
            return 0.0f;
        default:
            recent_[next_] = now;
            next_ = (next_ + 1) % recent_.size();
            // Until kBurst swallows have been counted since the last shake, the slot read below
            // may hold an initial zero or an older time.
            if (counted_ < kBurst) ++counted_;
            // The oldest of the last kBurst swallows is the slot written next.
            if (counted_ == kBurst && now - recent_[next_] <= kBurstWindow) kick = kBurstShake;
            break;
    }
    if (kick > 0.0f) {
        lastShake_ = now;
        counted_ = 0;
    }
    return kick;
}

}  // namespace game
