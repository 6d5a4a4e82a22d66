#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/NoiseSource.h"
#include "audio/SynthContext.h"
#include "audio/Waveform.h"

namespace vantrel {
namespace {

// π as the synthesizer holds it: a single-precision value.
constexpr double kPi = std::numbers::pi_v<float>;
constexpr double kTwoPi = 2.0 * kPi;

// The first values from the seeds (z = 54321, w = 12345), worked out by hand with 64-bit
// arithmetic: z = 36969 (z mod 2^16) + z / 2^16, w = 18000 (w mod 2^16) + w / 2^16, a draw is
// (z 2^16 + w) mod 2^32; two draws give the mantissa m = (a mod 128) 2^16 + (b mod 2^23) of
// the float 2 (1 + m / 2^23), and the value is that minus 3.
TEST(Noise, ReproducesItsFirstValuesFromTheSeeds) {
    const double rows[] = {
        0.4120020866394043,  // m = 5922366
        0.8648114204406738,  // m = 7821586
        0.7146315574645996,  // m = 7191686
        0.4945085048675537,  // m = 6268423
    };
    NoiseSource noise;
    for (double expected : rows) EXPECT_EQ(noise.noise(), expected);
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

// A selector's value at a phase.
struct WaveformRow {
    double phase;
    int selector;
    double expected;
    const char* why;
};

TEST(Waveform, SelectorsGiveTheirShapes) {
    SynthContext context;
    const WaveformRow rows[] = {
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
    for (const WaveformRow& r : rows) EXPECT_NEAR(waveform(context, r.phase, r.selector), r.expected, 1e-6) << r.why;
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
    const WaveformRow rows[] = {
        {0.0, 5, 0.0, "first entry"},
        {10 * perEntry, 5, 10.0, "on an entry"},
        {10.25 * perEntry, 5, 10.25, "a quarter of the way to the next entry"},
        {511.5 * perEntry, 19, -0.25, "half way from entry 511 back to entry 0"},
        {kTwoPi, 5, 0.0, "a full cycle wraps to entry 0"},
    };
    for (const WaveformRow& r : rows) EXPECT_NEAR(waveform(context, r.phase, r.selector), r.expected, 1e-9) << r.why;
}

}  // namespace
}  // namespace vantrel
