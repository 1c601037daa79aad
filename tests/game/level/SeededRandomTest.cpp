/*
 * Checks the random draws that level plans are built on. SharedRandom is one generator with a
 * single state that reseed sets and every draw moves on; the SeededRandom functions reseed that
 * same state and then draw from it. The tests therefore compare sequences by reseeding and
 * repeating the same calls in the same order. The last tests cover the plain arithmetic of Remap
 * and of the wrapping seed helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/level/SeededRandom.h"

namespace game {
namespace {

TEST(SharedRandom, SameSeedGivesTheSameSequence) {
    for (std::int32_t seed : {0, 1, 7, -3, 123456, std::numeric_limits<std::int32_t>::min()}) {
        SharedRandom::reseed(seed);
        std::vector<float> a;
        for (int i = 0; i < 20; ++i) {
            // Integer and float draws take turns, so both must come from the one repeatable
            // sequence. Integers land at even indices of the list and floats at odd ones.
            a.push_back(static_cast<float>(SharedRandom::range(0, 1000)));
            a.push_back(SharedRandom::range(-5.0f, 5.0f));
        }
        SharedRandom::range(0, 10);  // noise between the two runs
        SharedRandom::reseed(seed);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(a[2 * i], static_cast<float>(SharedRandom::range(0, 1000))) << seed;
            EXPECT_EQ(a[2 * i + 1], SharedRandom::range(-5.0f, 5.0f)) << seed;
        }
    }
}

TEST(SharedRandom, DifferentSeedsDiffer) {
    SharedRandom::reseed(1);
    float a = SharedRandom::range(0.0f, 1.0f);
    SharedRandom::reseed(2);
    float b = SharedRandom::range(0.0f, 1.0f);
    EXPECT_NE(a, b);
}

TEST(SharedRandom, IntegerDrawExcludesMaxAndCoversTheRange) {
    SharedRandom::reseed(42);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 5000; ++i) {
        // The bounds are 3 to 8 with 8 excluded, which leaves five values, and v - 3 gives an
        // index from 0 to 4.
        std::int32_t v = SharedRandom::range(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        ++seen[static_cast<std::size_t>(v - 3)];
    }
    // Uniform: each of the five values near 1000 of 5000.
    for (int n : seen) EXPECT_NEAR(n, 1000, 150);
}

TEST(SharedRandom, IntegerDrawOverTheWidestRange) {
    SharedRandom::reseed(5);
    const auto lo = std::numeric_limits<std::int32_t>::min();
    const auto hi = std::numeric_limits<std::int32_t>::max();
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The distance between these bounds is 4294967295, which does not fit a signed 32-bit
        // integer, so the draw has to work out its width in a wider or unsigned type.
        std::int32_t v = SharedRandom::range(lo, hi);
        ASSERT_LT(v, hi);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(SharedRandom, FloatDrawAcceptsBoundsInEitherOrder) {
    struct Case {
        float a, b;
    };
    for (Case c : {Case{10.0f, -40.0f}, Case{-40.0f, 10.0f}, Case{1.7f, 1.0f}, Case{-1.12f, 1.12f},
                   Case{0.08f, 1.0f}}) {
        SharedRandom::reseed(9);
        float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        float sum = 0.0f;
        for (int i = 0; i < 4000; ++i) {
            float v = SharedRandom::range(c.a, c.b);
            ASSERT_GE(v, lo);
            // Unlike the integer draw, a float draw may return its upper bound.
            ASSERT_LE(v, hi);
            sum += v;
        }
        // The mean must lie within 3 percent of the width from the middle: for 10 and -40 that is
        // -15, give or take 1.5. A draw that mishandled reversed bounds would leave the range or
        // shift the mean.
        EXPECT_NEAR(sum / 4000.0f, (lo + hi) / 2.0f, (hi - lo) * 0.03f);
    }
}

TEST(SharedRandom, FloatDrawWithEqualBoundsReturnsThem) {
    SharedRandom::reseed(3);
    EXPECT_EQ(SharedRandom::range(2.5f, 2.5f), 2.5f);
}

TEST(SeededRandom, SeededIntIsRepeatableAndBelowMax) {
    for (std::int32_t s = 0; s < 50; ++s) {
        std::int32_t a = SeededRandom::generateRandomInt(s, 0, 2);
        // Moves the shared state between the two seeded calls, so equal results show that the seed
        // alone decides the value.
        SharedRandom::range(0.0f, 1.0f);
        std::int32_t b = SeededRandom::generateRandomInt(s, 0, 2);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(a == 0 || a == 1) << a;
    }
}

TEST(SeededRandom, SeededFloatIsRepeatableWithReversedBounds) {
    for (std::int32_t s = 0; s < 50; ++s) {
        float a = SeededRandom::generateRandomFloat(s, 1.7f, 1.0f);
        SharedRandom::range(0, 100);
        float b = SeededRandom::generateRandomFloat(s, 1.7f, 1.0f);
        EXPECT_EQ(a, b);
        EXPECT_GE(a, 1.0f);
        EXPECT_LE(a, 1.7f);
    }
}

// Since the upper bound is excluded, 3 to 3 holds no value at all; the minimum comes back instead
// of a failure.
TEST(SeededRandom, EmptyIntegerRangeReturnsMin) {
    EXPECT_EQ(SeededRandom::generateRandomInt(11, 3, 3), 3);
}

// A seeded call has a lasting effect: it replaces the shared sequence for all plain draws after
// it. Code that mixes the two kinds depends on the order of the calls.
TEST(SeededRandom, SeededCallsLeaveTheGeneratorReseeded) {
    // A plain draw right after a seeded one is the second value of that seed's sequence.
    SeededRandom::generateRandomInt(77, 0, 1000);
    std::int32_t afterSeeded = SharedRandom::range(0, 1000);
    SharedRandom::reseed(77);
    SharedRandom::range(0, 1000);
    EXPECT_EQ(afterSeeded, SharedRandom::range(0, 1000));
    // Same for the float function, and the int and float of one seed share the sequence.
    float f = SeededRandom::generateRandomFloat(78, 0.0f, 1.0f);
    std::int32_t next = SharedRandom::range(0, 1000);
    SharedRandom::reseed(78);
    EXPECT_EQ(f, SharedRandom::range(0.0f, 1.0f));
    EXPECT_EQ(next, SharedRandom::range(0, 1000));
}

// The value's share of the source range is carried over to the target: 20 in 0 to 10 is a share of
// 2, giving 100 + 2 x 100 = 300. A falling target works too, as 2 gives 200 - 0.2 x 100 = 180.
TEST(SeededRandom, RemapHasNoClamp) {
    EXPECT_FLOAT_EQ(SeededRandom::Remap(5, 0, 10, 100, 200), 150.0f);
    EXPECT_FLOAT_EQ(SeededRandom::Remap(20, 0, 10, 100, 200), 300.0f);
    EXPECT_FLOAT_EQ(SeededRandom::Remap(-5, 0, 10, 100, 200), 50.0f);
    EXPECT_FLOAT_EQ(SeededRandom::Remap(2, 0, 10, 200, 100), 180.0f);
}

// The source width of 2 - 2 = 0 is the divisor: 1 / 0 gives infinity and 0 / 0 gives NaN, so a
// caller must handle those values itself.
TEST(SeededRandom, RemapOfAnEmptySourceRangeFollowsFloatRules) {
    EXPECT_TRUE(std::isinf(SeededRandom::Remap(3, 2, 2, 0, 1)));
    EXPECT_TRUE(std::isnan(SeededRandom::Remap(2, 2, 2, 0, 1)));
}

// Signed overflow is undefined in C++, so seeds are combined modulo 2^32. One step past the
// maximum lands on the minimum, so adding 50 gives the minimum + 49; five times the maximum keeps
// its low 32 bits, 2147483643.
TEST(SeedArithmetic, WrapsInsteadOfOverflowing) {
    const auto max = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(seedAdd(max, 50), std::numeric_limits<std::int32_t>::min() + 49);
    EXPECT_EQ(seedAdd(7, 5), 12);
    EXPECT_EQ(seedMul(max, 5), static_cast<std::int32_t>(0x7FFFFFFBu));
    EXPECT_EQ(seedMul(-3, 5), -15);
}

}  // namespace
}  // namespace game
