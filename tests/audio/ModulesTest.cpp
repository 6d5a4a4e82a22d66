/*
 * Tests the per-voice module chain: oscillators, filters, shapers, modulators, routing modes,
 * wavetable sequences and a sample player. Each test sets modules in a hand-built instrument
 * through the Chain fixture and steps one voice sample by sample. bank.moduleBytes holds 16 bytes
 * per module, with parameter pN of module m at 16m + N, as the direct writes below use. start()
 * triggers a note and takes voice 0, and step() advances that voice's count before running
 * runVoiceChain, so start must come first. Expected values are worked by hand with π and several
 * coefficients rounded to single precision as the synthesizer holds them, hence the float casts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "SynthFixtures.h"
#include "audio/SampleBank.h"
#include "audio/VoiceChain.h"

namespace vantrel {
namespace {

using testing::measureFrequency;
using testing::sq255;

// float π widened to double, so expected values see the same rounding as the synthesizer.
constexpr double kPi = std::numbers::pi_v<float>;  // π as the synthesizer holds it
constexpr double kBase69 = 0.06268937885761261;  // radians per sample at 440 Hz

// The filters' cutoff curve sin(pi/2 (i/255)^2) at the bytes these tests use, worked out
// by hand with pi in single precision as the synthesizer holds it.
constexpr double Curve50 = 0.060355313762850506;
constexpr double Curve100 = 0.23922545880731078;
constexpr double Curve128 = 0.38553273754336176;
constexpr double Curve200 = 0.8227727069616685;
// Fine tune 128: 1 + 0.1 (128/255 - 1/2) = 1 + 1/5100, slightly sharp.
constexpr double FineTune128 = 1.0001960784313726;

// One voice of a hand-built instrument, stepped sample by sample.
struct Chain : testing::BankFixture {
    // Null until start() points it at voice 0.
    Voice* voice = nullptr;

    // Modules 0 and 1 feed a known input: wavetable 0 on the left, wavetable 1 on the
    // right, one table entry per sample (entry n at sample n).
    void input(double left, double right) {
        for (double& v : context.Wavetables[0]) v = left;
        for (double& v : context.Wavetables[1]) v = right;
        module(0, 12, {0, 0, 127, 0});
        module(1, 12, {1, 1, 127, 255});
    }
    // Defaults to note 69 (440 Hz) at full velocity. Voice 0 is taken to be the one this note
    // started.
    void start(int note = 69, int velocity = 255) {
        noteOn(context, bank, note, velocity);
        voice = &bank.voices[0];
    }
    // count is raised before the chain runs, so a test that wants the chain to run at sample t
    // sets count to t - 1 first.
    Stereo step() {
        voice->count += 1;
        return runVoiceChain(context, bank, *voice);
    }
    std::vector<double> left(int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) out.push_back(step().l);
        return out;
    }
};

TEST(Oscillator, TriangleExampleHasItsPannedAmplitudeAndSlightlyFlatPitch) {
    Chain c;
    c.module(0, 1, {3, 0, 127, 24, 127, 255});
    c.start(69);
    std::vector<double> left, right;
    // 441000 samples give many cycles for the frequency measurement and many peaks for the maxima.
    for (int i = 0; i < 441000; ++i) {
        const Stereo x = c.step();
        left.push_back(x.l);
        right.push_back(x.r);
    }
    double peakL = 0.0, peakR = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        peakL = std::max(peakL, left[i]);
        peakR = std::max(peakR, right[i]);
    }
    // The triangle's peak falls between samples: within half an increment's rise.
    EXPECT_NEAR(peakL, 0.5 * std::sqrt(128.0 / 255), 0.5 * kBase69 / kPi);
    EXPECT_NEAR(peakR, 0.5 * std::sqrt(127.0 / 255), 0.5 * kBase69 / kPi);
    // At any sounding sample, left over right is the pan gain ratio sqrt(128/127), because both
    // sides carry the same wave.
    EXPECT_NEAR(left[1000] / right[1000], std::sqrt(128.0 / 127.0), 1e-6);
    // Fine byte 127 gives 1 + 0.1 (127/255 - 1/2) = 1 - 1/5100, about 0.999804, so 440 Hz plays
    // slightly flat.
    EXPECT_NEAR(measureFrequency(left), 440.0 * 0.999804, 0.005);
}

TEST(Oscillator, SemitoneAndFineTuneSetThePitch) {
    struct Row {
        int semitone, fine;
        double hz;
        const char* why;
    } rows[] = {
        {24, 128, 440.0 * FineTune128, "128 is slightly sharp"},
        {36, 128, 880.0 * FineTune128, "p4 = 36 is an octave up"},
        {12, 0, 220.0 * 0.95, "p3 = 0 is 5 % flat"},
        {12 + 49, 255, 220.0 * 1.05, "p4 wraps at 49; p3 = 255 is 5 % sharp"},
    };
    // p4 = 24 is the written pitch, and 12 below drops an octave to 220 Hz. 61 wraps by 49 back to
    // 12. Fine byte 0 scales by 0.95 and byte 255 by 1.05.
    for (const Row& r : rows) {
        Chain c;
        c.module(0, 1, {20, 0, r.fine, r.semitone, 0, 255});
        c.start(69);
        EXPECT_NEAR(measureFrequency(c.left(200000)), r.hz, 0.01) << r.why;
    }
}

TEST(Oscillator, StartPhaseAndSilentWaveform) {
    Chain c;
    c.module(0, 1, {1, 0, 128, 24, 0, 255, 51});  // saw from a fifth of the cycle
    c.module(1, 1, {0, 0, 128, 24, 0, 255, 0});   // waveform 0: silent, still runs
    c.start(69);
    // phase = 2π x 51/255 rounded to single precision, plus one increment.
    const double phase = double(float(6.2831854820251465 * 0.2)) + kBase69 * FineTune128;
    // A saw maps phase 0..2π linearly onto -1..1 as phase/π - 1. The first step has already added
    // one fine-tuned increment to the start phase.
    EXPECT_NEAR(c.step().l, 0.5 * (phase / kPi - 1.0), 1e-6);
}

TEST(Oscillator, CombineModesMixIntoTheSignal) {
    // Input (0.25, 0.5); a square oscillator at its first sample gives -1, at amplitude
    // 255 and pan 0: (oL, oR) = (-0.5, 0).
    struct Row {
        int mode;
        double l, r;
        const char* why;
    } rows[] = {
        {0, -0.25, 0.5, "add"},
        {1, 0.75, 0.5, "subtract"},
        {2, -0.125, 0.0, "multiply"},
        // q(0.25) = round(31.75) + 127 = 159, q(-0.5) = round(-63.5) + 127 = 63 (tie to
        // even), 159 ^ 63 = 160; q(0.5) = 64 + 127 = 191, q(0) = 127, 191 ^ 127 = 192.
        {3, 2.0 * 160 / 255 - 1.0, 2.0 * 192 / 255 - 1.0, "bit-combine"},
        {4, -1.0, 0.0, "replace with double output"},
        {9, -0.25, 0.5, "other values add"},
    };
    // Each row builds a fresh chain. Subtract gives 0.25 - (-0.5) = 0.75, and multiply gives 0.25
    // x -0.5 and 0.5 x 0. The 1e-12 tolerance holds because these values are exact in binary.
    for (const Row& r : rows) {
        Chain c;
        c.input(0.25, 0.5);
        c.module(2, 1, {2, r.mode, 128, 24, 0, 255});
        c.start(69);
        const Stereo x = c.step();
        EXPECT_NEAR(x.l, r.l, 1e-12) << r.why;
        EXPECT_NEAR(x.r, r.r, 1e-12) << r.why;
    }
}

// The cutoff at sample t shows in the first output of a fresh filter: s0 = f x, s1 = f^2 x.
TEST(ResonantFilter, CutoffFollowsStartPeakSustain) {
    const int sustain = 100, start = 50, peak = 200;
    const double curveSustain = Curve100, curveStart = Curve50, curvePeak = Curve200;
    const double ta = 980.0;  // p6 = 17: 220500 x (17/255)^2; p7 = 34 gives 3920
    struct Row {
        int t;
        double f;
        const char* why;
    } rows[] = {
        {1, (1 - 1 / (ta * ta)) * curveStart + curvePeak / (ta * ta), "starts at the start cutoff"},
        {490, 0.75 * curveStart + 0.25 * curvePeak, "half way through the attack: k = 1/4"},
        {980, curvePeak, "the decay starts at the peak"},
        {980 + 1960, 0.75 * curvePeak + 0.25 * curveSustain, "half way through the decay"},
        {5000, curveSustain, "sustain"},
    };
    // The start-to-peak move goes as (t/ta)^2, so t = 490 of 980 gives k = 1/4. Likewise 1960 into
    // the 3920-sample decay is a quarter of the way to sustain. The high-pass expectation is 1 -
    // low because the input is a constant 1.
    for (const Row& r : rows) {
        for (int highPass : {0, 1}) {
            Chain c;
            c.input(1.0, 0.0);
            c.module(2, 2, {sustain, 0, highPass, start, peak, 17, 34});
            c.start();
            // step() adds one before running, so the filter computes at sample t.
            c.voice->count = r.t - 1;
            const double f = r.f * double(0.99f);
            const double low = f * f;
            EXPECT_NEAR(c.step().l, highPass ? 1.0 - low : low, 1e-6) << r.why;
        }
    }
}

TEST(ResonantFilter, ZeroTimesJumpToSustainAndResonanceFeedsBack) {
    Chain c;
    c.input(1.0, 0.0);
    c.module(2, 2, {128, 200, 0, 0, 255, 0, 0});
    c.start();
    const double f = Curve128 * double(0.99f);
    const double q = double(0.98f) * 200 / 255;
    // With start and attack times 0, the cutoff sits at the sustain byte 128 from the first
    // sample. Resonance byte 200 gives q = 0.98 x 200/255, and feedback grows as the cutoff nears
    // 1 through q/(1 - f).
    const double fb = q + q / (1 - f);
    const double s0 = f, s1 = f * f;  // first sample
    // Second sample traced by hand: s0 moves toward the input plus feedback of the band
    // difference, then s1 follows the new s0.
    const double s0b = s0 + f * (1 - s0 + fb * (s0 - s1));
    const double s1b = s1 + f * (s0b - s1);
    // Tolerance: the table rounds the curve's argument to single precision.
    EXPECT_NEAR(c.step().l, s1, 1e-8);
    EXPECT_NEAR(c.step().l, s1b, 1e-8);
    // Low-pass of a constant settles at the constant.
    EXPECT_NEAR(c.left(20000).back(), 1.0, 1e-6);
}

TEST(SweptSine, GlidesFromTheNoteToTheEndFrequency) {
    Chain c;
    c.module(0, 3, {17, 100, 255, 72});  // 392-sample sweep to 100 Hz; p4 mod 48 = 24
    c.start(69);
    const double ts = 392.0;  // 88200 x (17/255)^2
    const double y = 1 - 1 / ts;
    // The first increment is already one step along the glide: y weights the note's increment and
    // 1 - y the end frequency's, with π x 100/22050 = 2π x 100/44100 radians per sample.
    const double inc = y * kBase69 + (1 - y) * kPi * 100 / 22050;
    EXPECT_NEAR(c.step().l, std::sin(inc), 1e-7) << "starts at the note's pitch";
    // 1000 samples more than cover the 392-sample sweep, so the measured stretch holds only the
    // end frequency.
    c.left(1000);
    EXPECT_NEAR(measureFrequency(c.left(88200)), 100.0, 0.001) << "ends at p2 Hz";
}

TEST(ShapingModules, MapTheirInputByHand) {
    struct Row {
        int kind;
        std::vector<int> p;
        double in, out;
        const char* why;
    } rows[] = {
        {4, {0, 255}, 0.5, 0.5, "clipper at drive 1, level 1 passes"},
        {4, {255, 255}, 0.5, 1.0, "drive 3 clips at 1"},
        {4, {255, 255}, -0.2, -0.6, "negative values are driven too"},
        {4, {0, 51}, -0.5, -0.04, "level (51/255)^2 = 0.04"},
        {5, {255, 255}, 1.0 / 64, 1.0, "folder: sin(32π x/64) = sin(π/2)"},
        {5, {255, 255}, 1.0 / 32, 0.0, "folder: sin(π)"},
        {5, {255, 51}, -1.0 / 64, -0.04, "folder output level"},
        {8, {127, 0, 127}, 1.0, 0.5, "saturator: 1 - 1/2"},
        {8, {127, 0, 127}, 3.0, 0.75, "saturator: 1 - 1/4"},
        {8, {127, 0, 127}, -1.0, -0.5, "saturator below zero: 1/2 - 1"},
        {8, {127, 255, 127}, 1.0, 2.0 / 3, "full drive doubles the input gain"},
        {8, {0, 0, 0}, 10.0, 0.05, "gains 0.1 in and out: 0.1 x (1 - 1/2)"},
    };
    // Parameters are written directly from byte 33 (module 2, p1) because module() is given none
    // here. The saturator rows fit x/(1 + |x|): 1 gives 0.5, 3 gives 0.75 and full drive 2/3.
    for (const Row& r : rows) {
        Chain c;
        c.input(r.in, r.in);
        c.module(2, r.kind, {});
        for (size_t i = 0; i < r.p.size(); ++i) c.bank.moduleBytes[32 + 1 + i] = static_cast<uint8_t>(r.p[i]);
        c.start();
        const Stereo x = c.step();
        EXPECT_NEAR(x.l, r.out, 1e-6) << r.why;
        EXPECT_NEAR(x.r, r.out, 1e-6) << r.why;
    }
}

TEST(StateVariableFilter, LowPassSettlesOnConstantsHighPassRemovesThem) {
    for (int highPass : {0, 1}) {
        Chain c;
        c.input(1.0, -1.0);
        c.module(2, 9, {100, highPass});
        c.start();
        const Stereo first = c.step();
        // ε = 2^-32 is the tiny offset that shows in the low-pass state on the first sample.
        const double eps = std::ldexp(1.0, -32);
        // lp = ε, hp = x, bp = c x + ε on the first sample.
        EXPECT_NEAR(first.l, highPass ? 1.0 - eps : eps, 1e-15);
        const double k = Curve100;
        const double lp2 = eps + k * (k + eps) + eps;
        EXPECT_NEAR(c.step().l, highPass ? 1.0 - lp2 : lp2, 1e-8);
        Stereo last;
        // After 20000 samples the low-pass settles on each side's constant and the high-pass on
        // zero.
        for (int i = 0; i < 20000; ++i) last = c.step();
        EXPECT_NEAR(last.l, highPass ? 0.0 : 1.0, 1e-6);
        EXPECT_NEAR(last.r, highPass ? 0.0 : -1.0, 1e-6);
    }
}

// A modulated clipper level makes the target byte visible: a constant 1 clipped at
// (byte/255)^2.
struct ModulatedLevel : Chain {
    ModulatedLevel() {
        for (double& v : context.Wavetables[0]) v = 1.0;
        module(0, 12, {0, 0, 127, 0});
        // The input is a constant 1 clipped at (byte/255)^2, so byte() recovers the byte as 255
        // sqrt(out).
        module(1, 4, {0, 77});  // the byte under test: module 1, p2
    }
    int byte() {
        const double out = step().l;
        // Byte 18 is module 1's p2 (16 + 2). Checking it after every sample shows modulation only
        // lasts for that sample.
        EXPECT_EQ(bank.moduleBytes[18], 77) << "restored after the sample";
        return static_cast<int>(std::lround(255.0 * std::sqrt(out)));
    }
};

TEST(Modulators, LfoSwingsBetweenItsBytes) {
    ModulatedLevel c;
    // Square LFO at full rate: low (p4 = 100) for half a cycle, then high (p3 = 200). Target
    // module 1 byte 2: p1 = 17 wraps to module 1, p2 = 16 gives 16 mod 15 + 1 = 2.
    c.module(2, 6, {17, 16, 200, 100, 255, 2});
    c.start();
    const double inc = double(1e-6f) + double(0.0022796138655f);  // radians per sample
    const int half = static_cast<int>(kPi / inc);  // 1378 samples, 16 Hz
    // The one sample on each side of the half-cycle boundary is skipped, since phase rounding may
    // place the switch there.
    for (int i = 1; i <= 2 * half; ++i) {
        const int b = c.byte();
        if (i < half - 1) {
            ASSERT_EQ(b, 100) << i;
        } else if (i > half + 1) {
            ASSERT_EQ(b, 200) << i;
        }
    }
}

TEST(Modulators, EnvelopeRunsAttackDecayHoldRelease) {
    // a = 980 (p5 17), b = 3920 (p6 34), c = 980 (p7 17), d = 8820 (p8 51),
    // e = (170/255)^2 = 4/9 as a float; low p4 = 0, high p3 = 253.
    const double e = double(float(4.0 / 9));
    struct Row {
        int t;
        int byte;
        const char* why;
    } rows[] = {
        {490, 126, "half way up: 126.5 rounds to the even 126"},
        {980, 253, "peak"},
        {980 + 1960, static_cast<int>(std::nearbyint(253 * (1 + (e - 1) * 0.5))), "half way down the decay"},
        {5000, static_cast<int>(std::nearbyint(253 * e)), "hold at the level"},
        {5880 + 4410, static_cast<int>(std::nearbyint(253 * e * 0.5)), "half way through the release"},
        {14701, 0, "after the release"},
    };
    ModulatedLevel c;
    c.module(2, 7, {1, 1, 253, 0, 17, 34, 17, 51, 170, 0});
    c.start();
    int t = 0;
    // t carries across rows, so one envelope runs through all of them. Each row reads the byte at
    // step r.t. 5880 = 980 + 3920 + 980 starts the release, 4410 is half of d = 8820, and 14701
    // falls one sample after it ends.
    for (const Row& r : rows) {
        int b = 0;
        while (t < r.t) {
            b = c.byte();
            ++t;
        }
        EXPECT_EQ(b, r.byte) << r.why;
    }
}

TEST(Modulators, EnvelopeWithoutAttackStartsItsDecayAndFollowsVelocity) {
    struct Row {
        int attack, velocityAmount, velocity;
        int byte;
        const char* why;
    } rows[] = {
        // f = 1 > a = 0: 1 + (0 - 1) x 1/3920 of the way down, x 100.
        {0, 0, 255, static_cast<int>(std::nearbyint(100 * double(float(1 - 1.0 / 3920)))), "p5 = 0 decays at once"},
        {17, 255, 255, 200, "full velocity amount: m x 2 at the peak"},
        {17, 255, 0, 0, "velocity 0 silences a full-amount envelope"},
        {17, 0, 0, 100, "amount 0 ignores velocity"},
    };
    for (const Row& r : rows) {
        ModulatedLevel c;
        c.module(2, 7, {1, 1, 100, 0, r.attack, 34, 0, 0, 0, r.velocityAmount});
        c.start(60, r.velocity);
        int b = c.byte();
        // Rows with an attack read through all 980 attack samples to reach the peak. The
        // attack-free row reads only its first sample.
        for (int i = 1; i < 980 && r.attack != 0; ++i) b = c.byte();
        EXPECT_EQ(b, r.byte) << r.why;
    }
}

TEST(Modulators, VelocityMapsNoteVelocityOntoItsBytes) {
    struct Row {
        int velocity, byte;
        const char* why;
    } rows[] = {
        {0, 40, "velocity 0 gives p3"},
        {255, 2 * 90 - 40, "velocity byte 255 is m = 2: beyond p4"},
        {51, static_cast<int>(std::nearbyint(40 + 50 * 0.4)), "m = 2 x 51/255 = 0.4"},
    };
    for (const Row& r : rows) {
        ModulatedLevel c;
        c.module(2, 11, {1, 1, 40, 90});
        c.start(60, r.velocity);
        // Byte = 40 + (90 - 40) m with m = 2 x velocity/255: 255 gives 140 and 51 gives 60.
        EXPECT_EQ(c.byte(), r.byte) << r.why;
    }
}

TEST(Modulators, LowerNumberedModulatorWinsAndTheByteIsRestored) {
    ModulatedLevel c;
    c.module(2, 11, {1, 1, 30, 30});  // runs last in the modulation pass: wins
    c.module(3, 11, {1, 1, 60, 60});
    c.start(60, 100);
    // The second read shows the same winner again after the byte was restored between samples.
    EXPECT_EQ(c.byte(), 30);
    EXPECT_EQ(c.byte(), 30);
}

TEST(Routing, AccumulatorModesCombineBranches) {
    const double level = sq255(128);
    struct Row {
        int in2, out0, kind1, out1, kind2;
        double l;
        const char* why;
    } rows[] = {
        {1, 1, 4, 0, 0, 1.0 + level, "output 1 stores a branch, input 1 mixes it back"},
        {3, 3, 4, 0, 13, 1.0, "output 3 then input 3 swap the pair back"},
        {2, 1, 12, 0, 0, 1.0, "input 2 takes the accumulator"},
        {0, 1, 14, 2, 0, 2.0, "output 2 adds the accumulator"},
    };
    // Module 0 plays the constant 1 from wavetable 0, and wavetable 1 holds 0.5. The middle
    // module's kind and output mode vary, and module 2's input mode decides what it receives. One
    // sample's left output shows the combination.
    for (const Row& r : rows) {
        Chain c;
        for (double& v : c.context.Wavetables[0]) v = 1.0;
        for (double& v : c.context.Wavetables[1]) v = 0.5;
        c.module(0, 12, {0, 0, 127, 0}, 0, r.out0);
        if (r.kind1 == 4) c.module(1, 4, {0, 128}, 0, r.out1);
        if (r.kind1 == 12) c.module(1, 12, {1, 1, 127, 0}, 0, r.out1);
        if (r.kind1 == 14) c.module(1, 14, {}, 0, r.out1);
        c.module(2, r.kind2, {}, r.in2, 0);
        c.start();
        EXPECT_NEAR(c.step().l, r.l, 1e-12) << r.why;
    }
}

TEST(WavetableSequence, PlaysTablesInTurnThenRepeatsTheLast) {
    struct Row {
        int first, last, sample;
        double value;
        const char* why;
    } rows[] = {
        {3, 5, 1, 3.001, "the first sample reads entry 1"},
        {3, 5, 511, 3.511, "end of the first table"},
        {3, 5, 512, 4.000, "then the next table"},
        {3, 5, 1024, 5.000, "the last table"},
        {3, 5, 2000, 5.464, "which repeats"},
        {14, 200, 1024, 15.000, "a last table past 15 acts as 15"},
        {9, 2, 5, 2.005, "a first table past the last plays the last"},
    };
    for (const Row& r : rows) {
        Chain c;
        for (int t = 0; t < 16; ++t)
            for (int i = 0; i < 512; ++i) c.context.Wavetables[t][i] = t + i / 1000.0;
        c.module(0, 12, {r.first, r.last, 127, 0});
        c.start();
        double v = 0;
        for (int i = 0; i < r.sample; ++i) v = c.step().l;
        // After the last table, playback repeats it: sample 2000 is 976 past 1024, which is entry
        // 464 of table 5, hence 5.464.
        EXPECT_NEAR(v, r.value, 1e-12) << r.why;
    }
}

// A bank with a mono wave (values 10 + i), the same wave looped over frames 2..5, a
// stereo wave and a loop reaching past its wave.
class FakeBank final : public SampleBank {
public:
    FakeBank() {
        // Mono frames are 10 + frame, so a linearly interpolated position p reads 10 + p. The two
        // trailing 17s let interpolation past frame 7 read valid memory.
        for (int i = 0; i < 8; ++i) mono.push_back(10.0f + i);
        mono.push_back(17.0f);  // guards
        mono.push_back(17.0f);
        for (int i = 0; i < 4; ++i) {
            stereo.push_back(1.0f + i);
            stereo.push_back(-1.0f - i);
        }
        stereo.push_back(4.0f);
        stereo.push_back(-4.0f);
    }
    int instrumentCount() const override { return 4; }
    // Keys below 48 have no region. Instrument 1 loops frames 2..5. Instrument 3's loop of 10 from
    // frame 6 reaches past the 8-frame wave.
    bool region(int instrument, int key, SampleRegion& out) const override {
        if (key < 48) return false;
        out = {};
        out.samples = instrument == 2 ? stereo.data() : mono.data();
        out.sampleCount = 8;
        out.channels = instrument == 2 ? 2 : 1;
        out.unityNote = 60;
        out.hasLoop = instrument == 1 || instrument == 3;
        out.loopStart = instrument == 1 ? 2 : 6;
        out.loopLength = instrument == 1 ? 4 : 10;
        return true;
    }
    std::vector<float> mono, stereo;
};

struct Player : Chain {
    FakeBank fake;
    explicit Player(int instrument, int pan = 0) {
        context.sampleBank = &fake;
        module(0, 10, {instrument, 127, 128, 24, pan});
    }
};

TEST(SamplePlayer, InterpolatesTheWaveAndStopsAtItsEnd) {
    Player p(0);
    p.start(60);
    const double step = FineTune128;
    double pos = 0.0;
    for (int i = 1; i <= 6; ++i) {
        pos += step;
        // Each step advances the position by FineTune128 at the unity note 60, and the wave's
        // values make the interpolated output 10 + pos.
        EXPECT_NEAR(p.step().l, 10.0 + pos, 1e-5) << "sample " << i;
    }
    const auto rest = p.left(10);
    EXPECT_EQ(rest.back(), 0.0) << "past the end of an unlooped wave nothing is added";
}

TEST(SamplePlayer, PitchFollowsNoteUnityAndBend) {
    Player p(0);
    p.start(67);
    const double ratio = std::pow(2.0, 7.0 / 12);
    // Note 67 is 7 semitones above unity, so the step is 2^(7/12) x FineTune128.
    EXPECT_NEAR(p.step().l, 10.0 + ratio * FineTune128, 1e-5);
    setPitchBend(p.bank, 1.0);
    p.bank.bendRange = 12;
    double out[256] = {};
    renderVoices(p.context, p.bank, out);  // applies the bend: step doubles
    // Full bend over a 12-semitone range is an octave, so the increment doubles from its base.
    EXPECT_NEAR(p.voice->increment / p.voice->baseIncrement, 2.0, 1e-12);
}

TEST(SamplePlayer, LoopWrapsInsideTheWave) {
    Player p(1);
    p.start(60);
    const auto out = p.left(2000);
    // Around the first wrap by hand: position 6 x 1.000196 = 6.0012 >= 6 wraps to 2.0012;
    // the sample before reads 5.0010 between frame 5 (15) and frame 6, which is frame 2 (12).
    const double s = FineTune128;
    EXPECT_NEAR(out[4], (1 - (5 * s - 5)) * 15 + (5 * s - 5) * 12, 1e-4);
    EXPECT_NEAR(out[5], 12.0 + (6 * s - 6), 1e-4);
    // After the first wrap, every output stays between the loop's frame values, 12 and 15.
    for (size_t i = 6; i < out.size(); ++i) {
        ASSERT_GE(out[i], 12.0 - 1e-9) << i;
        ASSERT_LE(out[i], 15.0 + 1e-9) << i;
    }
}

TEST(SamplePlayer, StereoWavesKeepTheirChannelsThroughThePan) {
    Player p(2, 127);
    p.start(60);
    const Stereo x = p.step();
    const double v = FineTune128;  // position: between frame 1 (2, -2) and frame 2
    // Position FineTune128 lies just past frame 1, so interpolation gives 1 + v on the left and
    // -(1 + v) on the right, each times its pan 127 gain.
    EXPECT_NEAR(x.l, (1 + v) * std::sqrt(128.0 / 255), 1e-5);
    EXPECT_NEAR(x.r, -(1 + v) * std::sqrt(127.0 / 255), 1e-5);
}

TEST(SamplePlayer, SilentWithoutASoundingRegion) {
    struct EmptyBank final : SampleBank {
        int instrumentCount() const override { return 0; }
        bool region(int, int, SampleRegion&) const override { return false; }
    } empty;
    FakeBank fake;
    struct Row {
        const SampleBank* bank;
        int instrument, note;
        const char* why;
    } rows[] = {
        {nullptr, 0, 60, "no bank"},
        {&empty, 0, 60, "an empty bank"},
        {&fake, 0, 40, "a key without a region"},
        {&fake, 3, 60, "a loop past the wave plays unlooped: silent after the end"},
    };
    for (const Row& r : rows) {
        Chain c;
        c.context.sampleBank = r.bank;
        c.module(0, 10, {r.instrument, 127, 128, 24, 0});
        c.start(r.note);
        const auto out = c.left(100);
        // A hundred samples pass the wave's 8 frames, so even the unlooped instrument 3 must be
        // silent by then.
        EXPECT_EQ(out.back(), 0.0) << r.why;
    }
}

TEST(SamplePlayer, InstrumentIndexWrapsByTheBankCount) {
    Player p(2 + 4);  // 6 mod 4 = 2: the stereo wave
    p.start(60);
    // Index 6 mod instrumentCount 4 picks instrument 2, whose first step reads 1 + FineTune128 as
    // in the stereo test.
    EXPECT_NEAR(p.step().l, 1 + FineTune128, 1e-5);
}

}  // namespace
}  // namespace vantrel
