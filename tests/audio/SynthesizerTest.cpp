/*
 * Runs the synthesizer end to end: each test builds a patch bank with PatchBankBuilder, gives it
 * and a one-track note list to a Synthesizer, calls setUp, and then renders by calling
 * advanceTracks and mixBlock once per block of 128 interleaved stereo frames. The tests check the
 * pitch of a sine, the block on which a note-on is heard, that renders repeat exactly and restart
 * on a new setUp, that mixing makes no heap allocation, and that a malformed bank is refused.
 * setUp must come before the first block, and patchBankAccepted, patchBankError and patchBankBytes
 * are read after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "SynthFixtures.h"
#include "audio/Synthesizer.h"

// Counts every allocation of this test program, so a test can show that mixing makes none.
// (GCC mistakes the replaced pair below for a mismatched one.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Atomic, so an allocation on any thread is counted; tests compare a before and after reading
// instead of relying on an absolute value.
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global throwing operator new for the whole test program, so every allocation that
// reaches it adds one to the counter before the memory is taken from malloc.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so a zero-byte request asks for one byte to still get a usable
    // non-null pointer; a real failure throws std::bad_alloc as operator new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete are replaced so that every block from the operator new above
// is given back to free, matching its malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vantrel {
namespace {

using testing::PatchBankBuilder;

// Left channel of `blocks` blocks.
std::vector<double> render(Synthesizer& synth, int blocks, std::vector<double>* right = nullptr) {
    // Holds the left samples of every block rendered; the right ones go to `right` only when a
    // vector is passed.
    std::vector<double> left;
    // One block: 128 frames with left at even and right at odd indices.
    double out[256];
    for (int b = 0; b < blocks; ++b) {
        // Tracks are advanced before each mix, so events due at a block's tick are applied before
        // that block's samples are made.
        synth.advanceTracks();
        synth.mixBlock(out);
        for (int f = 0; f < 128; ++f) {
            left.push_back(out[2 * f]);
            if (right) right->push_back(out[2 * f + 1]);
        }
    }
    return left;
}

TEST(Synthesizer, SineAtNote69Measures440Hz) {
    PatchBankBuilder b;
    b.instruments.resize(1);
    // Sine (waveform 20), written pitch, fine tune 128 (1.0002, the nearest above).
    PatchBankBuilder::setModule(b.instruments[0], 0, 1, {20, 0, 128, 24, 127, 255});
    const auto bank = b.build();
    const auto times = testing::timesFor({1});
    const uint8_t notes[] = {69}, velocities[] = {127};
    TrackData track;
    track.notes = {times.data(), notes};
    track.velocities = velocities;
    // The song has one track; no second argument is given.
    Synthesizer synth({bank.data(), static_cast<uint32_t>(bank.size()), &track, 1}, nullptr);
    synth.setUp();
    // Stops the test with the bank's error text if setUp refused it, since every later check would
    // only see silence.
    ASSERT_TRUE(synth.patchBankAccepted()) << synth.patchBankError();
    // 690 blocks of 128 frames are 88,320 frames, about 2.003 s at 44,100 Hz, long enough for a
    // precise frequency measurement.
    const auto left = render(synth, 2 * 345);  // 2 s
    EXPECT_NEAR(testing::measureFrequency(left), 440.0, 0.1);
    // The 0.002 tolerance tells 440.086 Hz from 440 Hz, which the 0.1 tolerance above cannot, so
    // this line checks that the fine tune is applied.
    EXPECT_NEAR(testing::measureFrequency(left), 440.0 * (0.1f * (128.0 / 255 - 0.5) + 1), 0.002);
}

TEST(Synthesizer, NoteOnTakesEffectAtTheStartOfItsTick) {
    PatchBankBuilder b;
    b.instruments.resize(1);
    PatchBankBuilder::setModule(b.instruments[0], 0, 1, {2, 4, 128, 24, 0, 255});  // square
    const auto bank = b.build();
    // Tracks advance once per block, so a note at tick 4 should first sound in block 4, at sample
    // 4 x 128 = 512.
    const auto times = testing::timesFor({5});  // tick 4
    const uint8_t notes[] = {60}, velocities[] = {127};
    TrackData track;
    track.notes = {times.data(), notes};
    track.velocities = velocities;
    Synthesizer synth({bank.data(), static_cast<uint32_t>(bank.size()), &track, 1}, nullptr);
    synth.setUp();
    const auto left = render(synth, 6);
    // Blocks 0 to 3 are exactly zero: the square is not sounding before its tick.
    for (int i = 0; i < 4 * 128; ++i) ASSERT_EQ(left[i], 0.0) << i;
    // The first sample of the note's block is already non-zero, so the note is not delayed by a
    // block.
    EXPECT_NE(left[4 * 128], 0.0);
}

// A song with noise, a sample-free instrument of every signal kind, effects with state
// (flanger with a noise sweep, delay, compressor on the master).
struct BusySong {
    std::vector<uint8_t> bank;
    // Initialised before the constructor body, which points the track into it.
    std::vector<uint8_t> times = testing::timesFor({1, 40, 40, 100});
    uint8_t notes[4] = {48, 7, 5, 0};
    uint8_t velocities[4] = {127, 100, 80, 0};
    TrackData track;

    BusySong() {
        PatchBankBuilder b;
        b.withWavetables = true;
        // Each of the 16 wavetables is a sawtooth ramp from -128 to 127 that repeats (i x (t + 3))
        // mod 256, so tables with a higher index are steeper.
        for (int t = 0; t < 16; ++t)
            for (int i = 0; i < 512; ++i) b.wavetables[t][i] = static_cast<int8_t>((i * (t + 3)) % 256 - 128);
        auto& s = b.instruments.emplace_back();
        s.envelope[2] = 60;
        PatchBankBuilder::setModule(s, 0, 1, {4, 0, 128, 24, 127, 120});        // noise
        PatchBankBuilder::setModule(s, 1, 1, {7, 0, 120, 36, 100, 200});       // wavetable osc
        PatchBankBuilder::setModule(s, 2, 3, {30, 60, 200, 30});
        PatchBankBuilder::setModule(s, 3, 2, {90, 100, 0, 20, 160, 40, 60});
        PatchBankBuilder::setModule(s, 4, 8, {140, 100, 120});
        PatchBankBuilder::setModule(s, 5, 9, {150, 0});
        PatchBankBuilder::setModule(s, 6, 5, {60, 200});
        PatchBankBuilder::setModule(s, 7, 4, {100, 220});
        PatchBankBuilder::setModule(s, 8, 12, {2, 6, 100, 80});
        PatchBankBuilder::setModule(s, 9, 6, {3, 0, 240, 20, 150, 4});         // LFO on the filter
        PatchBankBuilder::setModule(s, 10, 7, {1, 5, 255, 0, 30, 60, 20, 40, 150, 128});
        PatchBankBuilder::setModule(s, 11, 11, {4, 1, 60, 200});
        s.effects = {{4, {{0, 60}, {1, 100}, {2, 200}, {3, 180}, {4, 4}}}, {0, {{0, 120}, {1, 90}, {2, 3}, {3, 200}}}};
        b.master.effects = {{1, {{54, 140}}}};
        // Adds 54 master parameters, numbered 6 x band + q from 0 to 53, where q = 1 gets 60 and
        // the rest 127.
        for (int band = 0; band < 9; ++band)
            for (int q = 0; q < 6; ++q) b.master.effects[0].parameters.push_back({6 * band + q, q == 1 ? 60 : 127});
        bank = b.build();
        // The track points into this object's own times and notes, so a BusySong must stay in
        // place while a Synthesizer uses its song(); a copy's track would still point at the
        // original's arrays.
        track.notes = {times.data(), notes};
        track.velocities = velocities;
    }
    // Builds the song description from the members, with one track.
    SongData song() const { return {bank.data(), static_cast<uint32_t>(bank.size()), &track, 1}; }
};

TEST(Synthesizer, RenderingTheSameSongTwiceGivesIdenticalSamples) {
    BusySong song;
    // Two independent synthesizers on the same bytes, so any difference comes from state the
    // synthesizer does not reset or from unrepeatable randomness such as the noise.
    Synthesizer first(song.song(), nullptr), second(song.song(), nullptr);
    first.setUp();
    second.setUp();
    ASSERT_TRUE(first.patchBankAccepted()) << first.patchBankError();
    std::vector<double> r1, r2;
    const auto l1 = render(first, 400, &r1);
    const auto l2 = render(second, 400, &r2);
    // The energy bounds show the comparison is over real music: silence would pass an equality
    // check trivially.
    double energy = 0;
    for (double v : l1) energy += v * v;
    EXPECT_GT(energy, 1.0) << "the song is not silent";
    EXPECT_LT(energy, 1e6) << "nor runaway";
    // Exact equality, no tolerance: both renders must follow the same arithmetic sample for
    // sample.
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    // Setting up again starts the song over: tracks, voices, effects and noise.
    first.setUp();
    EXPECT_EQ(render(first, 400), l1);
}

TEST(Synthesizer, MixingAllocatesNothing) {
    BusySong song;
    Synthesizer synth(song.song(), nullptr);
    synth.setUp();
    double out[256];
    // Read after construction and setUp, so only the per-block calls below are counted; setting up
    // may allocate.
    const long before = allocations.load();
    for (int b = 0; b < 400; ++b) {
        synth.advanceTracks();
        synth.mixBlock(out);
    }
    // Any allocation while advancing tracks or mixing, even one, fails the test.
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST(Synthesizer, RejectedPatchBankRendersSilenceAndSaysWhy) {
    const std::vector<uint8_t> bad = {'M', 'Z', 1, 0, 255, 127};  // an instrument cut short
    // No tracks: a null track pointer with a count of 0.
    Synthesizer synth({bad.data(), static_cast<uint32_t>(bad.size()), nullptr, 0}, nullptr);
    synth.setUp();
    EXPECT_FALSE(synth.patchBankAccepted());
    // patchBankBytes is -1 when the bank is refused and the bank's size when accepted.
    EXPECT_EQ(synth.patchBankBytes(), -1);
    // The error names the instrument that failed to parse.
    EXPECT_NE(std::string(synth.patchBankError()).find("instrument 0"), std::string::npos) << synth.patchBankError();
    // A note-on message (status 0x90) to a refused bank must still leave every sample at zero.
    synth.dispatchMessage({0, 0x90, 60, 127});
    for (double v : render(synth, 4)) ASSERT_EQ(v, 0.0);

    BusySong song;
    Synthesizer good(song.song(), nullptr);
    good.setUp();
    EXPECT_TRUE(good.patchBankAccepted());
    // An accepted bank reports an empty error string.
    EXPECT_STREQ(good.patchBankError(), "");
    EXPECT_EQ(good.patchBankBytes(), static_cast<int>(song.bank.size()));
}

}  // namespace
}  // namespace vantrel
