// The embedded song as a listener gets it: rendered once for its whole length, then
// measured like a mastering engineer would. Loudness follows ITU-R BS.1770 (the song
// tools' meter, built from the published filter design rather than taken from the
// synthesizer, and checked here against the recommendation's figures).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "audio/Synthesizer.h"
#include "data/song/EmbeddedSong.h"
#include "tools/song/LoudnessMeter.h"
#include "tools/song/OctaveBands.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/TruePeak.h"
#include "tools/song/SongCompiler.h"

namespace vantrel::song {
namespace {

constexpr double Rate = 44100.0;
constexpr int ProductionBeats = 273;  // the project's end time: the picture stops there
constexpr uint32_t ProductionFrames = 6'174'000;  // 273 beats at 117 BPM, 140 s

size_t beatToFrame(double beats) { return static_cast<size_t>(std::llround(beats * SamplesPerBeat)); }

// 273 beats plus one more, to see that nothing sounds past the end.
const std::vector<double>& song() {
    static const std::vector<double> samples = [] {
        Synthesizer synthesizer(embeddedSong(), nullptr);
        std::vector<double> out;
        EXPECT_TRUE(renderOffline(synthesizer, static_cast<uint32_t>(beatToFrame(ProductionBeats + 1)), out))
            << synthesizer.patchBankError();
        return out;
    }();
    return samples;
}

TEST(ProductionSongMix, KWeightingMatchesTheTabulatedCoefficientsAt48kHz) {
    const Biquad shelf = kWeightingShelf(48000), highPass = kWeightingHighPass(48000);
    EXPECT_NEAR(shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, 1e-9);
    EXPECT_NEAR(highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR(highPass.a2, 0.99007225036621, 1e-9);
}

TEST(ProductionSongMix, LoudnessMeterReadsSinesAsTheRecommendationSays) {
    // A full-scale 1 kHz sine in one channel reads -3.01 LKFS; in both, 3.01 dB more.
    const size_t frames = 441000;
    std::vector<double> sine(2 * frames);
    for (size_t i = 0; i < frames; ++i) sine[2 * i] = sine[2 * i + 1] = std::sin(2 * std::numbers::pi * 997.0 * i / Rate);
    const double full = integratedLoudness(sine, 0, frames);
    EXPECT_NEAR(full, 0.0, 0.05);
    std::vector<double> half(sine);
    for (double& v : half) v *= 0.5;
    EXPECT_NEAR(integratedLoudness(half, 0, frames), full - 6.02, 0.01);
    // A passage 30 dB down falls under the relative gate and leaves the reading alone (up
    // to the blocks that straddle the change).
    std::vector<double> twoParts(sine);
    for (double v : sine) twoParts.push_back(0.0316 * v);
    EXPECT_NEAR(integratedLoudness(twoParts, 0, 2 * frames), full, 0.1);
}

TEST(ProductionSongMix, SourceLengthIsTheProductionsLength) {
    std::ifstream file(VANTREL_EMBEDDED_SONG_SOURCE);
    ASSERT_TRUE(file) << VANTREL_EMBEDDED_SONG_SOURCE;
    std::stringstream text;
    text << file.rdbuf();
    const CompiledSong compiled = compileSong(text.str());
    ASSERT_TRUE(compiled.ok());
    // 273 beats end in tick 48,234.4; like every beat position, the length falls on the
    // nearest tick.
    EXPECT_EQ(compiled.lengthFrames, 48234u * 128u);
    EXPECT_NEAR(static_cast<double>(compiled.lengthFrames), ProductionFrames, 128.0);
    EXPECT_EQ(beatToFrame(ProductionBeats), ProductionFrames);
}

// One rendering of 274 beats serves every check on the mix.
TEST(ProductionSongMix, RenderedSongMeetsTheMixTargets) {
    const std::vector<double>& s = song();
    ASSERT_EQ(s.size(), 2 * beatToFrame(ProductionBeats + 1));

    {
        SCOPED_TRACE("plays from the first beat and has decayed by the last");
        // The last frame above -60 dBFS: the music ends after beat 264 and before beat 272.
        size_t last = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::fabs(s[i]) > 1e-3) last = i / 2;
        EXPECT_GT(last, beatToFrame(264)) << "the song ends early, at beat " << last / SamplesPerBeat;
        EXPECT_LT(last, beatToFrame(272)) << "the song still sounds at beat " << last / SamplesPerBeat;
        // In the production's last beat and after it, only the effects' denormal guards remain.
        double tail = 0;
        for (size_t i = 2 * beatToFrame(ProductionBeats - 1); i < s.size(); ++i) tail = std::max(tail, std::fabs(s[i]));
        EXPECT_LT(tail, 1e-4);
        // And it starts at once: the first beat is already heard.
        double first = 0;
        for (size_t i = 0; i < 2 * beatToFrame(1); ++i) first = std::max(first, std::fabs(s[i]));
        EXPECT_GT(first, 1e-2);
    }
    {
        SCOPED_TRACE("no silence inside the song");
        // No stretch of a quarter second below -50 dBFS (peak) from the first beat to the
        // final chord's decay.
        const size_t window = static_cast<size_t>(0.25 * Rate);
        for (size_t start = beatToFrame(1); start + window <= beatToFrame(264); start += window / 2) {
            double peak = 0;
            for (size_t i = 2 * start; i < 2 * (start + window); ++i) peak = std::max(peak, std::fabs(s[i]));
            EXPECT_GT(peak, 0.00316) << "silent near beat " << start / SamplesPerBeat;
        }
    }
    {
        SCOPED_TRACE("integrated loudness -14 +- 1 LUFS");
        const double lufs = integratedLoudness(s, 0, ProductionFrames);
        std::printf("integrated loudness %.2f LUFS\n", lufs);
        EXPECT_GE(lufs, -15.0);
        EXPECT_LE(lufs, -13.0);
    }
    {
        SCOPED_TRACE("true peak at most -1 dBTP");
        const double peak = 20 * std::log10(truePeak(s, 0, ProductionFrames));
        std::printf("true peak %.2f dBTP\n", peak);
        EXPECT_LE(peak, -1.0);
    }
    {
        SCOPED_TRACE("neither harsh nor muddy from the build to the outro");
        // Octave bands under each section's loudest band: the 16 kHz octave at least 20 dB
        // down and below the 8 kHz one, the 8 kHz octave at least 13 dB down, the 500 Hz
        // octave at least 5 dB down.
        constexpr struct {
            const char* name;
            double from, to;
        } sections[] = {{"build", 32, 64}, {"theme A", 64, 128}, {"break", 128, 160}, {"theme B", 160, 224},
                        {"outro", 224, 273}};
        constexpr int Band500 = 4, Band8k = 8, Band16k = 9;
        for (const auto& section : sections) {
            const auto bands = octaveBandLevels(welchPowerSpectrum(s, beatToFrame(section.from), beatToFrame(section.to)));
            std::printf("%-8s 500 Hz %6.1f  8 kHz %6.1f  16 kHz %6.1f dB\n", section.name, bands[Band500], bands[Band8k],
                        bands[Band16k]);
            EXPECT_LE(bands[Band16k], -20.0) << section.name;
            EXPECT_LE(bands[Band8k], -13.0) << section.name;
            EXPECT_LT(bands[Band16k], bands[Band8k]) << section.name;
            EXPECT_LE(bands[Band500], -5.0) << section.name;
        }
    }
    {
        SCOPED_TRACE("sample peak below -1 dBFS, so nothing clips");
        double peak = 0;
        for (double v : s) peak = std::max(peak, std::fabs(v));
        std::printf("sample peak %.2f dBFS\n", 20 * std::log10(peak));
        EXPECT_LT(peak, std::pow(10.0, -1.0 / 20.0));
    }
    {
        SCOPED_TRACE("no DC offset");
        for (int c = 0; c < 2; ++c) {
            double sum = 0;
            for (size_t i = 0; i < ProductionFrames; ++i) sum += s[2 * i + c];
            std::printf("DC offset, channel %d: %.6f\n", c, sum / ProductionFrames);
            EXPECT_LT(std::fabs(sum / ProductionFrames), 1e-3) << "channel " << c;
        }
    }
    {
        SCOPED_TRACE("low end in mono");
        // Below about 120 Hz (two 2nd-order Butterworth low-passes in cascade) the side
        // signal stays 20 dB under the mid signal over the whole song.
        const double w = 2 * std::numbers::pi * 120.0 / Rate, alpha = std::sin(w) / (2 * 0.7071067811865476), c = std::cos(w);
        const double a0 = 1 + alpha;
        const Biquad lowPass{(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
        Biquad mid[2] = {lowPass, lowPass}, side[2] = {lowPass, lowPass};
        double midEnergy = 0, sideEnergy = 0;
        for (size_t i = 0; i < ProductionFrames; ++i) {
            const double m = mid[1](mid[0](0.5 * (s[2 * i] + s[2 * i + 1])));
            const double d = side[1](side[0](0.5 * (s[2 * i] - s[2 * i + 1])));
            midEnergy += m * m;
            sideEnergy += d * d;
        }
        std::printf("side under mid below 120 Hz: %.1f dB\n", 10 * std::log10(sideEnergy / midEnergy));
        EXPECT_LT(10 * std::log10(sideEnergy / midEnergy), -20.0);
    }
}

}  // namespace
}  // namespace vantrel::song
