/*
 * Tests the voice functions of VoiceBank (noteOn, noteOff, releaseAll, setPitchBend, renderVoices)
 * directly on a fixture whose instrument outputs a constant 1 on the left, so the rendered left
 * channel is the sum of the voices' envelope loudness. The helpers segment and loudness recompute
 * the envelope arithmetic, so each expected value is derived independently of the code under test.
 * Tests set the bank's envelope bytes before calling noteOn and then render, always in whole
 * blocks of 128 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthFixtures.h"
#include "audio/VoiceBank.h"

namespace vantrel {
namespace {

// 220500 x (byte/255)^2 + 22.05: an envelope segment in samples (0.0001 as a float).
double segment(int byte) { return 220500.0 * (testing::sq255(byte) + double(0.0001f)); }
// Maps an envelope level e to loudness 1 - (1 - e)^2: 0 gives 0, 0.5 gives 0.75, 1 gives 1.
double loudness(double e) { return 1.0 - (1.0 - e) * (1.0 - e); }

// An instrument whose chain is a constant 1 on the left, 0 on the right (a wavetable
// of ones at unity gain, panned hard left), so the output shows the amplitude envelope.
struct ConstantVoice : testing::BankFixture {
    ConstantVoice() {
        // A wavetable of ones makes the chain's left output equal to the envelope.
        for (double& v : context.Wavetables[0]) v = 1.0;
        module(0, 12, {0, 0, 127, 0});
    }
    // The left channel of the next `frames` frames.
    std::vector<double> render(int frames) {
        std::vector<double> left;
        // Renders whole blocks, so the voices advance by a multiple of 128 frames even when fewer
        // are asked for: render(30) moves them on by 128.
        while (static_cast<int>(left.size()) < frames) {
            // Cleared for each block so a block's samples hold only that block's output.
            double out[256] = {};
            renderVoices(context, bank, out);
            for (int f = 0; f < 128; ++f) left.push_back(out[2 * f]);
        }
        // Drops the surplus frames of the last block.
        left.resize(frames);
        return left;
    }
    int state(int slot) const { return bank.voices[slot].state; }
};

TEST(Voices, SeventeenthNoteIsDroppedAndNoVoiceIsStolen) {
    ConstantVoice v;
    v.bank.attack = 0;
    // Notes 40 to 56: the first sixteen take slots 0 to 15 in order and note 56 finds none.
    for (int n = 0; n < 17; ++n) noteOn(v.context, v.bank, 40 + n, 100);
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(v.state(slot), VoiceHeld);
        EXPECT_EQ(v.bank.voices[slot].note, 40 + slot);
    }
    const auto left = v.render(256);
    // Sixteen voices each contributing 1 once their 22-sample attack is done; a seventeenth would
    // make 17.
    EXPECT_NEAR(left[255], 16.0, 1e-12);  // sixteen voices at full level, no seventeenth
    // A released slot is not free until its release ends: still no room.
    noteOff(v.bank, 40);
    noteOn(v.context, v.bank, 99, 100);
    for (const Voice& voice : v.bank.voices) EXPECT_NE(voice.note, 99);
}

TEST(Voices, AttackByteZeroRisesOverTwentyTwoSamples) {
    ConstantVoice v;
    v.bank.attack = 0;
    v.bank.decay = 255;
    noteOn(v.context, v.bank, 60, 127);
    const auto left = v.render(30);
    const double at = 22.05;  // 220500 x 0.0001
    // Sample 0 sees count 1: level 1/22.05 = 0.0454, loudness 1 - 0.9546^2, about 0.0886.
    EXPECT_NEAR(left[0], loudness(1.0 / at), 1e-6) << "the first sample sees count 1";
    // Count 11: level 0.499, loudness about 0.749.
    EXPECT_NEAR(left[10], loudness(11.0 / at), 1e-6);
    // Count 23 is past 22.05, so the level is at its peak; the tolerance allows the very slow
    // decay of byte 255.
    EXPECT_NEAR(left[22], loudness(1.0), 1e-4) << "attack done after 22.05 samples";
}

TEST(Voices, ReleasedVoiceFadesFromReachedLevel) {
    ConstantVoice v;
    v.bank.attack = 255;  // 5 s attack: the note is released half way up
    v.bank.release = 20;
    noteOn(v.context, v.bank, 60, 127);
    v.render(1024);
    // After 1024 samples of a 220,522-sample attack the level is about 0.00464.
    const double level = 1024.0 / segment(255);
    EXPECT_NEAR(v.bank.voices[0].level, level, 1e-12);
    noteOff(v.bank, 60);
    const double rt = segment(20);  // 1378.5 samples
    const auto left = v.render(2048);
    // The first released sample sounds at the level the attack had reached, not at the peak.
    EXPECT_NEAR(left[0], loudness(level), 1e-12) << "the release starts at the reached level";
    // 1024 samples were rendered, so the release starts at sample count 1025.
    EXPECT_EQ(v.bank.voices[0].releaseStart, 1025);
    for (int t : {1, 100, 400, 800}) {
        // Only times inside the release have a formula value; all four listed are below about
        // 1378.5.
        if (t >= rt) break;
        EXPECT_NEAR(left[t], loudness((1.0 - t / rt) * level), 1e-12) << t;
    }
    // The release lasts rt samples; the voice is then freed and adds nothing more.
    const int end = static_cast<int>(std::ceil(rt));
    EXPECT_GT(left[end - 1], 0.0);
    EXPECT_EQ(left[end], 0.0);
    EXPECT_EQ(v.state(0), VoiceFree);
}

TEST(Voices, NoteOffTwiceKeepsTheReleaseStart) {
    ConstantVoice v;
    v.bank.release = 255;
    noteOn(v.context, v.bank, 60, 127);
    v.render(128);
    noteOff(v.bank, 60);
    v.render(128);
    noteOff(v.bank, 60);
    releaseAll(v.bank);
    v.render(128);
    // The first noteOff after 128 samples set it to 129; the second noteOff and releaseAll leave
    // it there.
    EXPECT_EQ(v.bank.voices[0].releaseStart, 129);
}

TEST(Voices, SustainZeroKeepsASilentVoiceUntilItsNoteOff) {
    ConstantVoice v;
    v.bank.attack = 0;
    // Decay ends about 383 samples after the start (22.05 attack plus 361 decay), after which the
    // level is 0.
    v.bank.decay = 10;  // 220500 x (10/255)^2 + 22.05 = 361 samples
    v.bank.sustain = 0;
    noteOn(v.context, v.bank, 60, 127);
    const auto left = v.render(1024);
    const double at = segment(0), dt = segment(10);
    const int t = 200;  // inside the decay
    // Sample index t - 1 sees count t; at t = 200 the level is 1 - 177.95/361.2, about 0.507,
    // loudness about 0.757.
    EXPECT_NEAR(left[t - 1], loudness(1.0 - (t - at) / dt), 1e-12);
    // Past the decay the sustain of 0 gives exact silence.
    EXPECT_EQ(left[1000], 0.0);
    EXPECT_EQ(v.state(0), VoiceHeld) << "a silent held voice keeps its slot";
    noteOff(v.bank, 60);
    const auto after = v.render(128);
    EXPECT_EQ(after[0], 0.0);
    EXPECT_EQ(v.state(0), VoiceFree) << "the release frees it at the first released sample";
}

TEST(Voices, PitchBendScalesTheIncrementLinearly) {
    struct Row {
        double bend;
        int range;
        double factor;
        const char* why;
    } rows[] = {
        {-1.0, 12, 0.5, "full bend down an octave halves the increment"},
        {1.0, 12, 2.0, "full bend up an octave doubles it"},
        {0.5, 12, 1.5, "half way is linear in increment, not in pitch"},
        {-0.5, 12, 0.75, "half way down"},
        {0.0, 12, 1.0, "no bend"},
        {1.0, 24, 4.0, "range 24: two octaves"},
        {1.0, 200, 4.0, "a range beyond 24 acts as 24"},
        {-1.0, 0, 1.0, "range 0 bends nothing"},
    };
    for (const Row& r : rows) {
        ConstantVoice v;
        v.bank.bendRange = static_cast<uint8_t>(r.range);
        noteOn(v.context, v.bank, 69, 127);
        setPitchBend(v.bank, r.bend);
        // setPitchBend only stores the bend; the increment is recomputed when the next block is
        // rendered.
        EXPECT_EQ(v.bank.voices[0].increment, v.bank.voices[0].baseIncrement) << "takes effect at the next block";
        v.render(128);
        // The increment of 440 Hz at 44,100 Hz, with pi rounded to float as the voice code uses
        // it.
        const double base = 2 * 3.1415927410125732 * 440.0 / 44100.0;
        // Upward the factor is 1 + bend x (2^(range/12) - 1), downward 1 + bend x (1 -
        // 2^(-range/12)): bend 0.5 at range 12 gives 1.5, bend -0.5 gives 0.75.
        EXPECT_NEAR(v.bank.voices[0].increment, base * r.factor, 1e-6 * base) << r.why;
    }
}

TEST(Voices, NoteOnSetsPitchAndVelocity) {
    struct Row {
        int note, velocity;
        double hz, velocityValue;
        const char* why;
    } rows[] = {
        {69, 255, 440.0, 2.0, "velocity byte 255 is 2"},
        {57, 127, 220.0, 2.0 * 127 / 255, "an octave down"},
        {127, 0, 440.0 * std::pow(2.0, 58 / 12.0), 0.0, "the highest note"},
    };
    for (const Row& r : rows) {
        ConstantVoice v;
        noteOn(v.context, v.bank, r.note, r.velocity);
        const Voice& voice = v.bank.voices[0];
        // Turns the per-sample phase increment back into Hz with float-rounded 2 pi; note 127
        // gives 440 x 2^(58/12), about 12,544 Hz.
        EXPECT_NEAR(voice.baseIncrement * 44100.0 / 6.2831854820251465, r.hz, 1e-6 * r.hz) << r.why;
        // The velocity value is 2 x byte / 255: byte 127 gives about 0.996.
        EXPECT_DOUBLE_EQ(voice.velocity, r.velocityValue) << r.why;
        EXPECT_EQ(voice.state, VoiceHeld);
    }
}

TEST(Voices, NotesBeyond127AreDropped) {
    ConstantVoice v;
    // Each out-of-range note is ignored, leaving every slot free.
    for (int note : {128, 200, 255}) noteOn(v.context, v.bank, note, 100);
    for (const Voice& voice : v.bank.voices) EXPECT_EQ(voice.state, VoiceFree);
}

}  // namespace
}  // namespace vantrel
