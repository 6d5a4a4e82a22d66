#include <gtest/gtest.h>

#include <cmath>

#include "audio/NoiseSource.h"
#include "audio/SynthContext.h"
#include "audio/Waveform.h"

namespace vantrel {
namespace {

constexpr double kTwoPi = 6.2831854820251465;
constexpr double kPi = 3.1415927410125732;

// The first values from the seeds (z = 54321, w = 12345), worked out with 64-bit
// arithmetic and the float assembled as sign 0, exponent 1 (value 2 x (1 + m / 2^23)).
TEST(Noise, ReproducesItsFirstValuesFromTheSeeds) {
    uint64_t z = 54321, w = 12345;
    auto draw = [&] {
        z = (36969 * (z % 65536) + z / 65536) % 4294967296ull;
        w = (18000 * (w % 65536) + w / 65536) % 4294967296ull;
        return (z * 65536 + w) % 4294967296ull;
    };
    NoiseSource noise;
    for (int i = 0; i < 8; ++i) {
        const uint64_t a = draw(), b = draw();
        const uint64_t mantissa = ((a % 128) << 16) | (b % 8388608);
        const double expected = 2.0 * (1.0 + std::ldexp(double(mantissa), -23)) - 3.0;
        EXPECT_EQ(noise.noise(), expected) << "value " << i;
    }
}

TEST(Noise, StaysInMinusOneToOneAndNeverReturnsOne) {
    NoiseSource noise;
    double lowest = 0.0, highest = 0.0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i) {
        const double v = noise.noise();
        ASSERT_GE(v, -1.0);
        ASSERT_LT(v, 1.0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, -0.999);
    EXPECT_GT(highest, 0.999);
}

TEST(Waveform, SelectorsGiveTheirShapes) {
    SynthContext context;
    struct Row {
        double phase;
        int selector;
        double expected;
        const char* why;
    } rows[] = {
        {1.0, 0, 0.0, "selector 0 is silent"},
        {0.0, 1, -1.0, "saw starts at -1"},
        {kPi, 1, 0.0, "saw crosses zero half way"},
        {kTwoPi, 1, 1.0, "saw ends at +1"},
        {kPi, 2, -1.0, "square is low up to and including π"},
        {kPi + 0.001, 2, 1.0, "square is high above π"},
        {0.0, 3, -1.0, "triangle starts at -1"},
        {kPi / 2, 3, 0.0, "triangle rises through zero"},
        {kPi, 3, 1.0, "triangle peaks at π"},
        {1.5 * kPi, 3, 0.0, "triangle falls through zero"},
        {1.0, 20, std::sin(1.0), "selector 20 is a sine"},
        {2.0, 255, std::sin(2.0), "every selector above 19 is a sine"},
    };
    for (const Row& r : rows) EXPECT_NEAR(waveform(context, r.phase, r.selector), r.expected, 1e-6) << r.why;
}

TEST(Waveform, NoiseSelectorDrawsFromTheSharedSource) {
    SynthContext a, b;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(waveform(a, 1.0, 4), b.noise.noise());
}

TEST(Waveform, WavetableSelectorsInterpolateAndWrap) {
    SynthContext context;
    // Table 0 (selector 5) ramps 0, 1, 2, ... ; table 14 (selector 19) holds -1 at 511 and
    // 0.5 at 0, so the segment past the last entry reads back to the start.
    for (int i = 0; i < 512; ++i) context.Wavetables[0][i] = i;
    context.Wavetables[14][511] = -1.0;
    context.Wavetables[14][0] = 0.5;
    const double perEntry = kTwoPi / 512;
    struct Row {
        double phase;
        int selector;
        double expected;
        const char* why;
    } rows[] = {
        {0.0, 5, 0.0, "first entry"},
        {10 * perEntry, 5, 10.0, "on an entry"},
        {10.25 * perEntry, 5, 10.25, "a quarter of the way to the next entry"},
        {511.5 * perEntry, 19, -0.25, "half way from entry 511 back to entry 0"},
        {kTwoPi, 5, 0.0, "a full cycle wraps to entry 0"},
    };
    for (const Row& r : rows) EXPECT_NEAR(waveform(context, r.phase, r.selector), r.expected, 1e-9) << r.why;
}

}  // namespace
}  // namespace vantrel
