// The song tools' measurements on signals whose answers are known from their formulas.
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <vector>

#include "tools/song/OctaveBands.h"
#include "tools/song/TruePeak.h"

namespace vantrel::song {
namespace {

constexpr double Rate = 44100.0;

std::vector<double> stereoSine(double hz, double amplitude, double phase, size_t frames) {
    std::vector<double> s(2 * frames);
    for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = amplitude * std::sin(2 * std::numbers::pi * hz * i / Rate + phase);
    return s;
}

TEST(SongAnalysis, TruePeakFindsThePeaksBetweenSamples) {
    // A sine at a quarter of the sample rate, 45 degrees off its samples: every sample reads
    // 0.5 x sqrt(2) of the amplitude, the waveform between them reaches the amplitude.
    const std::vector<double> s = stereoSine(Rate / 4, 0.5, std::numbers::pi / 4, 4096);
    double samplePeak = 0;
    for (double v : s) samplePeak = std::fmax(samplePeak, std::fabs(v));
    EXPECT_NEAR(samplePeak, 0.5 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(truePeak(s, 100, 4000), 0.5, 0.5 * 0.012);  // within 0.1 dB
    // A slow sine's true peak is its sample peak.
    EXPECT_NEAR(truePeak(stereoSine(100, 0.8, 0, 44100), 0, 44100), 0.8, 1e-4);
}

TEST(SongAnalysis, OctaveBandsPlaceASineAndWeighNoiseByBandwidth) {
    struct Case {
        double hz;
        int band;
    };
    // Centres 1 kHz x 2^(band - 5); each band spans centre / sqrt 2 to centre x sqrt 2.
    for (const Case& c : {Case{40, 0}, Case{440, 4}, Case{1000, 5}, Case{9000, 8}, Case{15000, 9}}) {
        const auto levels = octaveBandLevels(welchPowerSpectrum(stereoSine(c.hz, 0.5, 0, 88200), 0, 88200));
        EXPECT_EQ(levels[c.band], 0.0) << c.hz << " Hz";
        for (int b = 0; b < OctaveBandCount; ++b) {
            // The Hann window's leakage stays far below the tone outside the next bands.
            if (std::abs(b - c.band) > 1) {
                EXPECT_LT(levels[b], -60.0) << c.hz << " Hz, band " << b;
            }
        }
    }
    // White noise: each band's power is proportional to its width, so the 8 kHz octave
    // (5.66 to 11.3 kHz) lies 10 log10(2) = 3.01 dB over the 4 kHz one, and the top octave,
    // cut at 22.05 kHz, 10 log10((22050 - 11314) / 5657) = 2.78 dB over the 8 kHz one.
    std::vector<double> noise(2 * 441000);
    uint32_t state = 12345;
    for (double& v : noise) {
        state = state * 1664525u + 1013904223u;
        v = (state >> 8) / double(1u << 24) - 0.5;
    }
    const auto levels = octaveBandLevels(welchPowerSpectrum(noise, 0, 441000));
    EXPECT_NEAR(levels[8] - levels[7], 3.01, 0.15);
    EXPECT_NEAR(levels[9] - levels[8], 2.78, 0.15);
    EXPECT_EQ(levels[9], 0.0);
}

}  // namespace
}  // namespace vantrel::song
