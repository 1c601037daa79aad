#include "platform/render/AdaptiveQuality.h"

#include <algorithm>
#include <cstdlib>

namespace pg::render {

namespace {

// Fractions of the frame period.
constexpr double kTooSlow = 0.66;      // the renderer's own share of a frame
constexpr double kMissedFrame = 1.05;  // a whole frame, when the renderer is a real part of it
constexpr double kSizeablePart = 0.3;  // ... of the frame
constexpr double kRoomToGrow = 0.6;    // what the rung above may be expected to cost
// With no step between two rungs measured yet, below this the rung above is tried whatever
// the weights expect of it (see `frame`).
constexpr double kTryAbove = 0.55;
constexpr double kHolding = 1.05;  // a whole frame that keeps to the refresh rate

constexpr double kDecisionSeconds = 0.25;
constexpr int kDecisionFrames = 4;
constexpr double kStall = 0.5;    // a frame this long is not the renderer's doing
constexpr int kSettleFrames = 3;  // new targets and shader variants after a change
constexpr double kFirstBan = 3.0, kLongestBan = 60.0;
constexpr double kMostStepCost = 16.0;
// A step down that saves less than this of the frame's cost is not worth a blurrier image.
constexpr double kWorthStepping = 1.12;

double median(std::array<double, 32>& v, int n) {
    auto mid = v.begin() + n / 2;
    std::nth_element(v.begin(), mid, v.begin() + n);
    return *mid;
}

}  // namespace

bool parseQuality(std::string_view text, Quality& out) {
    if (text == "low")
        out = Quality::Low;
    else if (text == "high")
        out = Quality::High;
    else if (text == "auto")
        out = Quality::Auto;
    else
        return false;
    return true;
}

const char* qualityName(Quality q) {
    switch (q) {
        case Quality::Low:
            return "low";
        case Quality::High:
            return "high";
        case Quality::Auto:
            break;
    }
    return "auto";
}

const std::array<QualityRung, AdaptiveQuality::kRungs>& AdaptiveQuality::ladder() {
    static const std::array<QualityRung, kRungs> rungs = {{
        {1.0f, 4, true, true},
        {1.0f, 0, true, true},
        {0.8f, 0, true, true},
        {0.8f, 0, false, false},
        {0.65f, 0, false, false, false, true},
        {0.5f, 0, false, false, true, true},
    }};
    return rungs;
}

AdaptiveQuality::AdaptiveQuality(Quality quality, double refreshHz) : quality_(quality) {
    setRefreshRate(refreshHz);
    setQuality(quality);
}

void AdaptiveQuality::setQuality(Quality quality) {
    quality_ = quality;
    if (quality == Quality::High) step(0);
    if (quality == Quality::Low) step(kRungs - 1);
    bannedUntil_.fill(0.0);
    banLength_.fill(0.0);
    measuredRung_ = -1;  // a jump to a fixed quality measures no step
}

void AdaptiveQuality::setRefreshRate(double hz) {
    period_ = 1.0 / (hz > 0.0 ? hz : 60.0);
}

double AdaptiveQuality::weight(int rung) {
    const QualityRung& r = ladder()[static_cast<std::size_t>(rung)];
    // Measured on a software rasteriser: four samples cost twice as much as one; the
    // shadows a sixth of a crowded frame.
    const double samples = r.samples >= 4 ? 2.0 : r.samples >= 2 ? 1.5 : 1.0;
    const double shadows = r.shadows ? 1.0 : 0.85;
    return static_cast<double>(r.scale) * static_cast<double>(r.scale) * samples * shadows;
}

void AdaptiveQuality::step(int to) {
    to = std::clamp(to, 0, kRungs - 1);
    if (to == rung_) return;
    rung_ = to;
    count_ = 0;
    windowTime_ = 0.0;
    settle_ = kSettleFrames;
}

bool AdaptiveQuality::frame(double cost, double interval) {
    if (quality_ != Quality::Auto) return false;
    if (!(interval >= 0.0) || interval > kStall || !(cost >= 0.0) || cost > kStall) return false;
    clock_ += interval;
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    costs_[static_cast<std::size_t>(count_)] = cost;
    intervals_[static_cast<std::size_t>(count_)] = interval;
    ++count_;
    windowTime_ += interval;
    if (count_ < kWindow && (count_ < kDecisionFrames || windowTime_ < kDecisionSeconds))
        return false;

    const double c = median(costs_, count_), f = median(intervals_, count_);
    count_ = 0;
    windowTime_ = 0.0;
    // Each change of rung measures what the step between the two rungs costs: the last
    // window on one against the first on the other, a fraction of a second apart. For
    // climbing, a step down's measure is believed only where it finds the step cheaper than
    // thought: it may begin in a slow moment (a load) that ends right after it.
    if (measuredRung_ >= 0 && std::abs(measuredRung_ - rung_) == 1 && measuredCost_ > 0.0 &&
        c > 0.0) {
        const bool climbed = rung_ < measuredRung_;
        const double ratio =
            std::clamp(climbed ? c / measuredCost_ : measuredCost_ / c, 1.0, kMostStepCost);
        const auto upper = static_cast<std::size_t>(std::min(rung_, measuredRung_));
        lastStep_[upper] = ratio;
        if (climbed || (climbCost_[upper] > 0.0 && ratio < climbCost_[upper]))
            climbCost_[upper] = ratio;
    }
    measuredRung_ = rung_;
    measuredCost_ = c;
    const int before = rung_;
    const auto alike = [&](int upper) {
        const double r = lastStep_[static_cast<std::size_t>(upper)];
        return r > 0.0 && r < kWorthStepping;
    };
    const bool missing = f > kMissedFrame * period_ && c > kSizeablePart * period_;
    const bool dear = c > kTooSlow * period_;
    // A renderer that is dear but keeps the refresh rate does not step down to a rung that
    // last cost the same: where a frame's cost is its triangles and interface (a software
    // rasteriser), fewer pixels would only blur the picture.
    const bool slow = missing || (dear && rung_ + 1 < kRungs && !alike(rung_));
    if (slow && rung_ + 1 < kRungs) {
        // The rung being left may not come back for a while, longer at each failure.
        const auto r = static_cast<std::size_t>(rung_);
        banLength_[r] =
            banLength_[r] > 0.0 ? std::min(banLength_[r] * 2.0, kLongestBan) : kFirstBan;
        bannedUntil_[r] = clock_ + banLength_[r];
        step(rung_ + 1);
    } else if (!slow && rung_ > 0 && f <= kHolding * period_ &&
               clock_ >= bannedUntil_[static_cast<std::size_t>(rung_ - 1)]) {
        // What the rung above costs: as a climb measured it, or else as the rungs' weights
        // (their pixels and samples) expect. The weights overstate what fewer pixels save
        // where a frame's cost is mostly its triangles and interface, so without a measure
        // a frame this cheap tries the rung above anyway: it is left again, and banned, if
        // too slow. A rung above that last cost the same is taken while frames keep to the
        // refresh rate with its extra cost.
        const double measured = climbCost_[static_cast<std::size_t>(rung_ - 1)];
        const double expected = c * (measured > 0.0 ? measured : weight(rung_ - 1) / weight(rung_));
        const double sameCost = lastStep_[static_cast<std::size_t>(rung_ - 1)];
        if (expected <= kRoomToGrow * period_ || (measured <= 0.0 && c <= kTryAbove * period_) ||
            (alike(rung_ - 1) && f + c * (sameCost - 1.0) <= kHolding * period_))
            step(rung_ - 1);
    }
    return rung_ != before;
}

}  // namespace pg::render
