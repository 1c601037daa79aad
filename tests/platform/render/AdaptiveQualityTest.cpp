// The quality controller against simulated machines: each rung costs what the table says,
// frames follow one another as fast as they finish.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render/AdaptiveQuality.h"

using pg::render::AdaptiveQuality;
using pg::render::Quality;

namespace {

constexpr int kRungs = AdaptiveQuality::kRungs;

struct Played {
    int rung = 0;
    int changes = 0;  // over the whole run
    int changesInLastHalf = 0;
    std::array<double, kRungs> seconds{};  // spent on each rung
};

// Plays `seconds` of frames; `cost(rung, t)` is the renderer's seconds for a frame at `t`,
// `other` what the rest of the frame takes.
Played play(AdaptiveQuality& q, double seconds, const std::function<double(int, double)>& cost,
            double other = 0.001) {
    Played p;
    double t = 0.0;
    while (t < seconds) {
        const double c = cost(q.rung(), t);
        const double interval = std::max(c + other, q.framePeriod());
        p.seconds[static_cast<std::size_t>(q.rung())] += interval;
        if (q.frame(c, interval)) {
            ++p.changes;
            if (t > seconds / 2) ++p.changesInLastHalf;
        }
        t += interval;
    }
    p.rung = q.rung();
    return p;
}

std::function<double(int, double)> table(std::array<double, kRungs> ms) {
    return [ms](int rung, double) { return ms[static_cast<std::size_t>(rung)] * 1e-3; };
}

TEST(AdaptiveQuality, ParsesTheThreeNamesAndNothingElse) {
    struct Case {
        const char* text;
        bool ok;
        Quality q;
    };
    for (const Case& c : {Case{"low", true, Quality::Low}, Case{"high", true, Quality::High},
                          Case{"auto", true, Quality::Auto}, Case{"", false, Quality::Auto},
                          Case{"HIGH", false, Quality::Auto}, Case{"medium", false, Quality::Auto},
                          Case{"low ", false, Quality::Auto}}) {
        Quality q = Quality::Auto;
        EXPECT_EQ(pg::render::parseQuality(c.text, q), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(q, c.q) << c.text;
            EXPECT_EQ(std::string(pg::render::qualityName(q)), c.text);
        }
    }
}

TEST(AdaptiveQuality, TheLadderRunsFromTheFullLookDownToTheCheapest) {
    const auto& l = AdaptiveQuality::ladder();
    EXPECT_EQ(l.front().scale, 1.0f);
    EXPECT_GE(l.front().samples, 4);
    EXPECT_TRUE(l.front().shadows);
    for (std::size_t i = 1; i < l.size(); ++i) {
        EXPECT_LE(l[i].scale, l[i - 1].scale) << i;
        EXPECT_LE(l[i].samples, l[i - 1].samples) << i;
        EXPECT_TRUE(l[i].scale < l[i - 1].scale || l[i].samples < l[i - 1].samples ||
                    l[i].shadows != l[i - 1].shadows)
            << "rung " << i << " is no cheaper than the one above";
    }
}

TEST(AdaptiveQuality, FixedQualitiesHoldWhateverTheFramesCost) {
    for (auto [quality, rung] :
         {std::pair{Quality::High, 0}, std::pair{Quality::Low, kRungs - 1}}) {
        AdaptiveQuality q(quality);
        EXPECT_EQ(q.rung(), rung);
        EXPECT_EQ(play(q, 10.0, table({0.2e3, 0.2e3, 0.2e3, 0.2e3, 0.2e3, 0.2e3})).changes, 0);
        EXPECT_EQ(play(q, 10.0, table({1, 1, 1, 1, 1, 1})).changes, 0);
        EXPECT_EQ(q.rung(), rung);
    }
}

TEST(AdaptiveQuality, AutoSettlesOnTheBestRungThatKeepsTheRefreshRate) {
    struct Case {
        const char* machine;
        std::array<double, kRungs> ms;
        double hz;
        int settled;
    };
    for (const Case& c : {
             Case{"fast GPU", {4, 3, 2.5, 2, 1.5, 1.2}, 60, 0},
             Case{"samples too dear", {40, 9, 8, 7, 6, 5}, 60, 1},
             Case{"a software rasteriser", {90, 30, 20, 10, 8, 6}, 60, 3},
             // Dear at every rung, but fewer pixels save nothing: the sharpest of them.
             Case{"bound by its triangles", {22, 11, 11, 11, 11, 11}, 60, 1},
             Case{"the same at 120 Hz", {90, 30, 20, 10, 4, 3}, 120, 4},
             Case{"too slow for any", {200, 100, 80, 60, 40, 30}, 60, kRungs - 1},
             Case{"fast enough only at 30 Hz", {90, 30, 20, 14, 10, 8}, 30, 2},
         }) {
        AdaptiveQuality q(Quality::Auto, c.hz);
        Played p = play(q, 60.0, table(c.ms));
        EXPECT_EQ(p.rung, c.settled) << c.machine;
        EXPECT_EQ(p.changesInLastHalf, 0) << c.machine << ": still moving after 30 s";
    }
}

TEST(AdaptiveQuality, ComesBackUpWhenTheLoadGoesAndDoesNotFlickerAtABoundary) {
    // Heavy for 10 s (a crowd), then light.
    AdaptiveQuality q(Quality::Auto);
    Played p = play(q, 40.0, [](int rung, double t) {
        const double scale = t < 10.0 ? 1.0 : 0.05;
        const double ms[kRungs] = {90, 30, 20, 10, 8, 6};
        return ms[rung] * scale * 1e-3;
    });
    EXPECT_EQ(p.rung, 0);

    // The rung above looks affordable from below but is too slow once there: the
    // controller tries it less and less often instead of changing every second.
    AdaptiveQuality edge(Quality::Auto);
    Played e = play(edge, 300.0, table({60, 12.5, 5.5, 5, 4, 3.5}));
    EXPECT_EQ(e.rung, 2);
    EXPECT_GE(e.seconds[2], 0.98 * 300.0);
    EXPECT_LE(e.changes, 20);
    EXPECT_LE(e.changesInLastHalf, 6);
}

TEST(AdaptiveQuality, ClimbsBackFromTheCheapestRungWhenPixelsAreNotWhatCosts) {
    // A software rasteriser bound by triangles: every rung below full size costs nearly the
    // same. A slow start (a level being built) sends the controller to the bottom; once the
    // frames are cheap again it goes back up to the best rung that holds 60 Hz.
    const std::array<double, kRungs> ms = {22, 12, 8, 7.2, 7.0, 6.8};
    AdaptiveQuality q(Quality::Auto);
    Played p = play(q, 60.0, [&](int rung, double t) {
        return (t < 2.0 ? 50.0 : ms[static_cast<std::size_t>(rung)]) * 1e-3;
    });
    EXPECT_EQ(p.rung, 2);
    EXPECT_EQ(p.changesInLastHalf, 0);
    EXPECT_GE(p.seconds[2], 50.0);
}

TEST(AdaptiveQuality, StallsAndNonsenseAreLeftOut) {
    AdaptiveQuality q(Quality::Auto);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(q.frame(2.0, 2.0));  // a drag of the window
        EXPECT_FALSE(q.frame(-1.0, 0.016));
        EXPECT_FALSE(q.frame(0.01, std::nan("")));
    }
    EXPECT_EQ(q.rung(), 0);
    q.setRefreshRate(0.0);
    EXPECT_DOUBLE_EQ(q.framePeriod(), 1.0 / 60.0);
    q.setRefreshRate(144.0);
    EXPECT_DOUBLE_EQ(q.framePeriod(), 1.0 / 144.0);
}

}  // namespace
