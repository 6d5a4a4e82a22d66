/*
 * Tests each effect type by building one EffectRecord from a type and parameter bytes, creating
 * it, and feeding it blocks of 128 stereo frames from a function of the absolute frame number. The
 * output is compared with values derived from the byte settings. Judging by the tests, types 0 to
 * 7 are the delay, multiband compressor, distortion, sample and hold, flanger, multiband
 * equalizer, multiband delay and multiband saturator; types 8 and above copy their input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "SynthFixtures.h"
#include "audio/EffectRecord.h"

namespace vantrel {
namespace {

using testing::sq255;

// One effect fed block by block from a signal function of the frame number.
struct EffectRun {
    SynthContext context;
    EffectRecord effect;
    // Counts the frames fed so far, so a second run continues the signal where the first stopped.
    int frame = 0;

    // createEffect runs once, with the initial bytes. set later changes a byte on the live effect
    // without recreating it, as the tests that change a byte between runs rely on.
    EffectRun(int type, std::initializer_list<std::pair<int, int>> parameters) {
        effect.type = static_cast<uint8_t>(type);
        for (auto [i, v] : parameters) effect.parameters[i] = static_cast<uint8_t>(v);
        createEffect(effect);
    }
    void set(int parameter, int value) { effect.parameters[parameter] = static_cast<uint8_t>(value); }

    // Interleaved output of at least `frames` frames (whole blocks).
    std::vector<double> run(int frames, const std::function<Stereo(int)>& signal) {
        std::vector<double> out;
        // Rounds up to whole blocks: 1634 frames become 13 blocks, 1664 frames.
        for (int b = 0; b < (frames + 127) / 128; ++b) {
            // 256 doubles hold one block of 128 interleaved left/right frames.
            double from[256], to[256];
            for (int i = 0; i < 128; ++i, ++frame) {
                const Stereo x = signal(frame);
                from[2 * i] = x.l;
                from[2 * i + 1] = x.r;
            }
            processEffect(context, effect, from, to);
            out.insert(out.end(), to, to + 256);
        }
        return out;
    }
};

// Left and right use unrelated frequencies, so a swapped channel or shifted frame shows. The
// impulse gives each channel its own amplitude (1 and -0.5), checking both paths; constant holds
// +1 and -1.
Stereo testSignal(int n) { return {std::sin(0.05 * n) + 0.3 * std::sin(0.71 * n), std::cos(0.013 * n)}; }
Stereo impulse(int n) { return {n == 0 ? 1.0 : 0.0, n == 0 ? -0.5 : 0.0}; }
Stereo constant(int) { return {1.0, -1.0}; }

void expectPassesThrough(EffectRun& e, int frames, double tolerance, const char* why) {
    // Starting from e.frame compares against the part of the signal this run was actually fed.
    const int start = e.frame;
    const auto out = e.run(frames, testSignal);
    for (int i = 0; i < frames; ++i) {
        const Stereo x = testSignal(start + i);
        ASSERT_NEAR(out[2 * i], x.l, tolerance) << why << " frame " << i;
        ASSERT_NEAR(out[2 * i + 1], x.r, tolerance) << why << " frame " << i;
    }
}

TEST(Delay, DryOnlyPassesTheBlockUnchanged) {
    // A tolerance of 0.0 demands a bit-exact copy.
    EffectRun e(0, {{0, 0}, {1, 255}, {2, 3}, {3, 255}});
    expectPassesThrough(e, 4096, 0.0, "wet 0, dry 255");
}

TEST(Delay, EchoesAfterItsTimeWithFeedback) {
    struct Row {
        int p2, frames;
        const char* why;
    } rows[] = {
        {0, 689, "p2 = 0 is 689 frames"},
        {1, 1378, "689 frames per step"},
        {255, 176400, "p2 = 255 is 4 s"},
    };
    for (const Row& r : rows) {
        EffectRun e(0, {{0, 255}, {1, 128}, {2, r.p2}, {3, 0}});
        const auto out = e.run(2 * r.frames + 256, impulse);
        const double fb = sq255(128);
        for (int i = 0; i < 2 * r.frames + 256; ++i) {
            const double expected = i == r.frames ? 1.0 : i == 2 * r.frames ? fb : 0.0;
            ASSERT_EQ(out[2 * i], expected) << r.why << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], -0.5 * expected) << r.why << " right, frame " << i;
        }
    }
}

TEST(Distortion, ExtraGainAppliesAtTheThresholdThenClamps) {
    struct Row {
        int gain, threshold, extra, level;
        double in, out;
        const char* why;
    } rows[] = {
        {127, 0, 255, 255, 0.5, 0.5, "threshold byte 0: below full scale untouched"},
        {127, 0, 255, 255, 1.0, 1.0, "at full scale the extra gain applies, then the clamp at ±1"},
        {127, 0, 0, 255, -1.0, -0.1, "the extra gain may also reduce"},
        {127, 0, 0, 255, -(1.0 - 1e-9), -(1.0 - 1e-9) * 0.1, "|y| is compared in single precision: rounds to 1"},
        {127, 128, 0, 255, 0.5, 0.05, "threshold 1 - 128/255 = 0.498"},
        {255, 0, 127, 51, 0.05, 0.2, "gain 10.18 then clamp at 51/255"},
        {127, 0, 127, 0, 0.7, 0.0, "level 0 silences"},
    };
    // Bytes are gain, threshold, extra gain and level. The right input is the left negated, so the
    // output must be symmetric.
    for (const Row& r : rows) {
        EffectRun e(2, {{0, r.gain}, {1, r.threshold}, {2, r.extra}, {3, r.level}});
        const auto out = e.run(128, [&](int) { return Stereo{r.in, -r.in}; });
        EXPECT_NEAR(out[0], r.out, 1e-12) << r.why;
        EXPECT_NEAR(out[1], -r.out, 1e-12) << r.why;
    }
}

TEST(SampleAndHold, RateZeroPassesAndFullRateHoldsPairs) {
    EffectRun pass(3, {{0, 0}});
    expectPassesThrough(pass, 256, 0.0, "p0 = 0 takes every frame");

    EffectRun hold(3, {{0, 255}});
    const auto out = hold.run(256, testSignal);
    EXPECT_EQ(out[0], 0.0) << "frame 0 still shows the initial held pair";
    // With a counter step of 0.5, a new pair is taken on odd frames and held over the next one:
    // frame 4 repeats frame 3.
    for (int i = 1; i < 256; ++i) {
        const int taken = i % 2 == 1 ? i : i - 1;  // counter +0.5 per frame
        ASSERT_EQ(out[2 * i], testSignal(taken).l) << i;
        ASSERT_EQ(out[2 * i + 1], testSignal(taken).r) << i;
    }
}

TEST(Flanger, ReadsTheDelayedInputAFrameLate) {
    // p0 = 10, no sweep: delay 8 x 10 + 5 = 85 frames; depth 255 ramps g = 1 - 0.9995^n.
    EffectRun e(4, {{0, 10}, {1, 0}, {2, 0}, {3, 255}, {4, 20}});
    const auto out = e.run(256, impulse);
    // g advances once per frame from frame 0 on, so frame 85 sees 86 steps: g = 1 - 0.9995^86. At
    // frame 0 it is 0.0005.
    const double g0 = 0.0005, g85 = 1.0 - std::pow(0.9995, 86);
    EXPECT_NEAR(out[0], 1.0 - g0, 1e-15) << "the first frame reads ring slot 0: the impulse itself";
    for (int i = 1; i < 256; ++i) {
        const double expected = i == 85 ? -g85 : 0.0;
        ASSERT_NEAR(out[2 * i], expected, 1e-12) << i;
        ASSERT_NEAR(out[2 * i + 1], -0.5 * expected, 1e-12) << i;
    }
}

TEST(Flanger, DepthZeroFadesTheCombOut) {
    EffectRun e(4, {{0, 100}, {1, 255}, {2, 255}, {3, 255}, {4, 20}});
    const int n = 8192;
    // After 8192 frames the comb gain has risen to g = 1 - 0.9995^8192.
    auto out = e.run(n, constant);  // ring full of ones: output = 1 - g
    const double g = 1.0 - std::pow(0.9995, n);
    EXPECT_NEAR(out[2 * (n - 1)], 1.0 - g, 1e-9);
    e.set(3, 0);
    // With depth 0, g decays by 0.9995 per frame from its last value; the m-th frame of this run
    // sits at index 2(m-1).
    out = e.run(1024, constant);
    for (int m : {1, 100, 1024}) EXPECT_NEAR(out[2 * (m - 1)], 1.0 - g * std::pow(0.9995, m), 1e-9) << m;
}

// Bytes 0 through 8 at 127 all give unity.
TEST(MultibandEqualizer, UnityReproducesItsInput) {
    EffectRun e(5, {});
    for (int p = 0; p <= 8; ++p) e.set(p, 127);
    // Only the splitter's 2^-32 terms remain: 7 per frame at most.
    expectPassesThrough(e, 44100, 1e-8, "all gains 127");
}

TEST(MultibandEqualizer, BandAndOutputGainsShapeTheSpectrum) {
    // A constant settles in band 0 (below 3.8 Hz): its gain scales it after a few seconds.
    EffectRun dc(5, {});
    for (int p = 0; p <= 8; ++p) dc.set(p, 127);
    // The expectation of 0.1 means byte 0 at 0 scales band 0 by 0.1; after five seconds the
    // constant has settled into that band.
    dc.set(0, 0);
    auto out = dc.run(5 * 44032, constant);
    EXPECT_NEAR(out[out.size() - 2], 0.1, 1e-3);
    // A 10 kHz tone hardly touches band 1 (65..336 Hz), but the output gain scales all.
    EffectRun tone(5, {});
    for (int p = 0; p <= 8; ++p) tone.set(p, 127);
    tone.set(1, 255);
    tone.set(8, 0);
    auto sine = [](int n) { return Stereo{std::sin(2 * M_PI * 10000 * n / 44100), 0.0}; };
    out = tone.run(8192, sine);
    double peak = 0;
    // Reads only the left samples from frame 2048 on, skipping the filters' onset.
    for (size_t i = 4096; i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
    EXPECT_NEAR(peak, 0.1, 0.002);
}

TEST(MultibandSaturator, NeutralBytesPassAndFullDriveSaturates) {
    EffectRun neutral(7, {});
    for (int b = 0; b <= 8; ++b) neutral.set(2 * b, 127);
    expectPassesThrough(neutral, 4096, 1e-8, "gains 127, drive 0");

    EffectRun full(7, {});
    for (int b = 0; b <= 8; ++b) full.set(2 * b, 127);
    // The other bytes stay as set just above; k and the expected output follow from c converted
    // from float.
    full.set(17, 255);  // drive of the summed band: c = 0.9999
    full.set(16, 0);    // its gain 0.1
    const double c = double(0.9999f), k = 2 * c / (1 - c);
    const auto out = full.run(128, [](int) { return Stereo{2.0, -2.0}; });
    const double x = 0.2;  // 2.0 x 0.1
    // Checks the last frame of the block, (1 + k)x/(1 + kx) with x = 0.2.
    EXPECT_NEAR(out[254], (1 + k) * x / (1 + k * x), 1e-6);
    EXPECT_NEAR(out[255], -(1 + k) * x / (1 + k * x), 1e-6);
}

// Bytes of one band: q0 gain, q1 threshold, q2 attack, q3 ratio, q4 release, q5 makeup.
void setBand(EffectRun& e, int band, int q0, int q1, int q2, int q3, int q4, int q5) {
    const int q[] = {q0, q1, q2, q3, q4, q5};
    for (int i = 0; i < 6; ++i) e.set(6 * band + i, q[i]);
}

// With thresholds at 255 nothing compresses, so each gain rises from 0 as g(n) = 1 - (1 - s)^n,
// with s from SmoothingTable for its release byte. A constant input of 1 makes the output the
// product of the band gain and the summed gain.
TEST(MultibandCompressor, GainStartsAtZeroAndRisesWithTheRelease) {
    EffectRun e(1, {{54, 127}});
    for (int b = 0; b < 8; ++b) setBand(e, b, 127, 255, 0, 255, 40, 127);  // never above threshold
    setBand(e, 8, 127, 255, 0, 255, 200, 127);
    const double sBands = lookupTables().SmoothingTable[40], sSum = lookupTables().SmoothingTable[200];
    const auto out = e.run(4096, constant);
    for (int n : {1, 10, 300, 4096}) {
        const double gBands = 1 - std::pow(1 - sBands, n), gSum = 1 - std::pow(1 - sSum, n);
        EXPECT_NEAR(out[2 * (n - 1)], gBands * gSum, 1e-6) << n;
        EXPECT_NEAR(out[2 * (n - 1) + 1], -gBands * gSum, 1e-6) << n;
    }
}

TEST(MultibandCompressor, SettlesAtTheRatioAboveThreshold) {
    struct Row {
        int ratio;
        double out;
        const char* why;
    } rows[] = {
        // A constant 1 reads level sqrt(2 x 88 / 88) = √2 against threshold 0.1.
        {255, std::pow(0.1 / std::sqrt(2.0), 1.0 - 1.0 / 256), "q3 = 255 approaches limiting"},
        {0, 1.0, "q3 = 0 does not compress"},
    };
    for (const Row& r : rows) {
        EffectRun e(1, {{54, 127}});
        for (int b = 0; b < 8; ++b) setBand(e, b, 127, 255, 0, 255, 0, 127);
        // Only the summed stage has threshold 0 and the row's ratio; every band below it passes at
        // its threshold of 255.
        setBand(e, 8, 127, 0, 0, r.ratio, 0, 127);
        const auto out = e.run(44032, constant);
        EXPECT_NEAR(out[out.size() - 2], r.out, 1e-5) << r.why;
    }
}

TEST(MultibandDelay, DelaysEveryBandAndFeedsBack) {
    // Every band delayed 0 frames at level 1: the bands sum back to the input.
    EffectRun none(6, {});
    // Odd bytes are band levels and even bytes band delays; the value 255 in a delay byte gives
    // 4409 frames.
    for (int b = 0; b < 8; ++b) none.set(2 * b + 1, 255);
    expectPassesThrough(none, 4096, 1e-8, "no delay, no feedback, no dry");

    // Every band delayed 4409 frames: the sum is the input 4409 frames late.
    EffectRun late(6, {});
    for (int b = 0; b < 8; ++b) {
        late.set(2 * b, 255);
        late.set(2 * b + 1, 255);
    }
    auto out = late.run(4608, impulse);
    EXPECT_NEAR(out[2 * 4409], 1.0, 1e-8);
    EXPECT_NEAR(out[2 * 4409 + 1], -0.5, 1e-8);
    EXPECT_NEAR(out[2 * 4408], 0.0, 1e-8);

    // Feedback tap p16 = 0 reads the sum of 441 frames ago at p17's level.
    EffectRun echo(6, {{16, 0}, {17, 128}});
    for (int b = 0; b < 8; ++b) echo.set(2 * b + 1, 255);
    out = echo.run(1024, impulse);
    const double fb = sq255(128);
    EXPECT_NEAR(out[0], 1.0, 1e-8);
    EXPECT_NEAR(out[2 * 441], fb, 1e-8);
    EXPECT_NEAR(out[2 * 882], fb * fb, 1e-8);
    EXPECT_NEAR(out[2 * 440], 0.0, 1e-8);

    // Full dry mix gives the input.
    EffectRun dry(6, {{18, 255}});
    expectPassesThrough(dry, 1024, 0.0, "p18 = 255 is all dry");
}

TEST(Effects, UnknownTypesCopyTheBlock) {
    for (int type : {8, 9, 200, 255}) {
        // Bytes at 255 show that parameters do not alter the copy.
        EffectRun e(type, {{0, 255}, {1, 255}});
        expectPassesThrough(e, 256, 0.0, "types 8 and above pass the block");
    }
}

}  // namespace
}  // namespace vantrel
