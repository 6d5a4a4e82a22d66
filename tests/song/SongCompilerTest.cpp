/*
 * Checks the song compiler's output byte by byte against hand-worked figures: the FF-pair code for
 * delta times, the rounding of beat positions to ticks, the note, velocity, controller and
 * pitch-bend lanes, and the patch bank block with its instrument, bus and master strips. A
 * compiled bank is read back with readPatchBank, written again with writePatchBank and checked
 * with checkPatchBank. Truncated or edited blocks are shown to fail with messages that name their
 * place. Error cases pin the source line each diagnostic names, warnings are shown not to stop a
 * compile, and score-only compiles are shown to reject strips.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/song/PatchBankCheck.h"
#include "tools/song/PatchBankLayout.h"
#include "tools/song/ScoreLanes.h"
#include "tools/song/SongCompiler.h"

namespace vantrel::song {
namespace {

using Bytes = std::vector<uint8_t>;

// Formats every diagnostic under the file name "song", one per line, for failure messages and for
// the warning checks.
std::string errorsOf(const CompiledSong& song) {
    std::string s;
    for (const Diagnostic& d : song.diagnostics) s += formatDiagnostic("song", d) + "\n";
    return s;
}

// The hand-worked form of a final delta: `pairs` times FF FF, then the rest.
void appendPairs(Bytes& b, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        b.push_back(0xFF);
        b.push_back(0xFF);
    }
}

// A tick count, the bytes writeDelta must produce for it, and the reason printed on failure.
struct DeltaCase {
    uint32_t ticks;
    Bytes expected;
    const char* why;
};

// Each pair FF n adds 255 × n, and the first byte that is not 0xFF ends the delta and adds itself.
// So 300 is FF 01 (255) then 2D (45), and 65280 needs FF FF (65025), then FF 01 (255), then 00.
TEST(ScoreLanes, DeltaTimesUseTheFFPairCode) {
    const DeltaCase cases[] = {
        {0, {0x00}, "zero is one byte"},
        {254, {0xFE}, "the largest single byte"},
        {255, {0xFF, 0x01, 0x00}, "0xFF is never a final byte"},
        {300, {0xFF, 0x01, 0x2D}, "255 + 45"},
        {510, {0xFF, 0x02, 0x00}, "2 * 255"},
        {65025, {0xFF, 0xFF, 0x00}, "255 * 255 in one pair"},
        {65280, {0xFF, 0xFF, 0xFF, 0x01, 0x00}, "256 * 255 needs a second pair"},
    };
    for (const DeltaCase& c : cases) {
        Bytes out;
        writeDelta(out, c.ticks);
        EXPECT_EQ(out, c.expected) << c.ticks << ": " << c.why;
    }
}

// A beat position as written in the source, the tick it must round to, and the arithmetic behind
// it.
struct TickCase {
    const char* beats;
    uint32_t tick;
    const char* why;
};

// One beat is 55125 / 312 = 176.68 ticks; each position rounds to the nearest tick.
TEST(SongCompiler, BeatsRoundToTheNearestTick) {
    const TickCase cases[] = {
        {"0", 0, "the first tick"},
        {"1", 177, "176.68"},
        {"1/2", 88, "88.34"},
        {"3/4", 133, "132.51"},
        {"2", 353, "353.37"},
        {"2+1/3", 412, "412.26"},
        {"117", 20672, "one minute: 44100 * 60 / 128 = 20671.875"},
        {"156/55125", 1, "exactly 0.5 ticks: halves round up"},
        {"0.001", 0, "0.18 ticks"},
    };
    for (const TickCase& c : cases) {
        // A one-note track placed at the beat: the note lane's first delta is tick + 1.
        const std::string source = std::string("instrument a\n channel 0\nend\ntrack t\n channel 0\n ") + c.beats +
                                   " 60 100\nend\n";
        const CompiledSong song = compileSong(source);
        ASSERT_TRUE(song.ok()) << errorsOf(song);
        Bytes first;
        // Only as many leading bytes are compared as the encoded first delta takes.
        writeDelta(first, c.tick + 1);
        const Bytes& times = song.tracks.at(0).notes.times;
        ASSERT_GE(times.size(), first.size());
        EXPECT_EQ(Bytes(times.begin(), times.begin() + static_cast<long>(first.size())), first) << c.beats << ": " << c.why;
    }
}

// Ticks: beat 2 = 353, 2.5 = 442, 3 = 530, 4 = 707, 5 = 883 (see above). Each lane's
// times: first delta tick + 1, then distances, then the rest of the way to 2^24.
TEST(SongCompiler, SmallScoreCompilesToHandWorkedLanes) {
    const char* source =
        "instrument a\n"
        "  channel 3\n"
        "end\n"
        "track t\n"
        "  channel 3\n"
        "  2 C4 1\n"
        "  2 E4 1/2 100\n"
        "  cc 5 3 64\n"
        "  bend 4 0.5\n"
        "  bend 5 -1\n"
        "end\n";
    const CompiledSong song = compileSong(source);
    ASSERT_TRUE(song.ok()) << errorsOf(song);
    ASSERT_EQ(song.tracks.size(), 1u);
    const CompiledTrack& t = song.tracks[0];
    EXPECT_EQ(t.channel, 3);

    // Notes: C4 and E4 on in tick 353, E4 off in 442, C4 off in 530.
    // 354 = 255 + 99; 0; 89; 88; 2^24 - 531 = 16776685 = 65790 * 255 + 235, 65790 = 258 * 255.
    Bytes noteTimes = {0xFF, 0x01, 99, 0, 89, 88};
    // 258 pairs of FF FF add 258 × 65025 = 16776450. With the final 235 the delta totals 16776685,
    // which brings the lane from tick 531 to exactly 2^24.
    appendPairs(noteTimes, 258);
    noteTimes.push_back(235);
    EXPECT_EQ(t.notes.times, noteTimes);
    // C4 is 60 from 0, E4 is +4 to 64, its release is +0 at 64, and C4's release steps back by 4,
    // stored as 252.
    EXPECT_EQ(t.notes.values, (Bytes{60, 4, 0, 252})) << "deltas from the running note, mod 256";
    // Velocity is 127 when none is written, 100 as written for E4, and 0 for each release.
    EXPECT_EQ(t.velocities, (Bytes{127, 100, 0, 0}));

    // Controller 5: one event in tick 530; 531 = 2 * 255 + 21; the same final delta.
    Bytes ccTimes = {0xFF, 0x02, 21};
    appendPairs(ccTimes, 258);
    ccTimes.push_back(235);
    EXPECT_EQ(t.controllers[5].times, ccTimes);
    EXPECT_EQ(t.controllers[5].values, (Bytes{64}));
    // No other controller lane may carry anything.
    for (int c = 0; c < 16; ++c) {
        if (c != 5) {
            EXPECT_FALSE(t.controllers[c].active()) << c;
        }
    }

    // Bend: +0.5 = 12288 (0x3000) in tick 707, -1 = 0 in tick 883: delta -12288 = 0xD000.
    // 708 = 2 * 255 + 198; 176; 2^24 - 884 = 16776332 = 65789 * 255 + 137, 65789 = 257 * 255 + 254.
    Bytes bendTimes = {0xFF, 0x02, 198, 176};
    appendPairs(bendTimes, 257);
    // After 257 full pairs, a partial pair FF FE adds 254 × 255 = 64770, and 137 ends the delta:
    // 16711425 + 64770 + 137 = 16776332.
    bendTimes.insert(bendTimes.end(), {0xFF, 254, 137});
    EXPECT_EQ(t.pitchBend.times, bendTimes);
    // Each bend value is a 16-bit delta from the previous one, starting from 0 and written low
    // byte first: 0x3000, then 0xD000.
    EXPECT_EQ(t.pitchBend.values, (Bytes{0x00, 0x30, 0x00, 0xD0}));
}

// The first four bytes of every strip: volume, pan, a bus-only flag and a channel byte. The
// instrument below sets 0x80 in the channel byte together with its channel.
Bytes stripHead(uint8_t volume, uint8_t pan, uint8_t busOnly, uint8_t channelByte) {
    return {volume, pan, busOnly, channelByte};
}

TEST(SongCompiler, PatchBankRecordsAreLaidOutByteForByte) {
    const char* source =
        "instrument lead\n"                                         // 1
        "  channel 2\n"                                             // 2
        "  volume 200\n"                                            // 3
        "  pan left\n"                                              // 4
        "  width 10\n"                                              // 5
        "  keys C2 C5\n"                                            // 6
        "  send verb 77\n"                                          // 7
        "  envelope attack=1 decay=2 release=3 sustain=4 bend=12\n" // 8
        "  module osc: oscillator waveform=square amplitude=100 semitone=-12 in=add out=store\n"  // 9
        "  module env: envelope target=osc.amplitude high=200 low=10\n"                          // 10
        "  effect eq: multiband-equalizer band3=140 out=100\n"     // 11
        "  lane 2 osc.amplitude 10 20\n"                            // 12
        "  lane 15 eq.bands 100 150\n"                              // 13
        "end\n"
        "bus verb\n"
        "  bus-only\n"
        "  effect delay wet=90 time=0\n"
        "  lane 0 fx1.wet 0 255\n"
        "end\n"
        "master\n"
        "  volume 180\n"
        "end\n";
    const CompiledSong song = compileSong(source);
    ASSERT_TRUE(song.ok()) << errorsOf(song);

    Bytes expected = {'M', 'Z', 1, 1};
    // Instrument: channel 2 with key range C2 = 36 .. C5 = 72, width, sends (bus 0 = 77).
    Bytes lead = stripHead(200, 0, 0, 0x80 | 2);
    lead.insert(lead.end(), {36, 72, 10, 77});
    // Fifteen zero bytes follow the one send that is set.
    lead.resize(lead.size() + 15, 0);
    lead.insert(lead.end(), {1, 2, 3, 4, 12});  // attack, decay, release, sustain, bend range
    // The instrument's module area is 256 bytes with modules at 16-byte strides, so module 1, the
    // envelope modulator, starts at byte 16.
    Bytes modules(256, 0);
    // Oscillator: kind 1, input mode 1 (bits 4..5), output mode 1 (bits 6..7); square = 2,
    // combine add, fine 128, semitone 24 - 12, pan 128, amplitude 100, phase 0.
    const uint8_t osc[8] = {0x51, 2, 0, 128, 12, 128, 100, 0};
    std::copy(osc, osc + 8, modules.begin());
    // Envelope modulator: target module 0, parameter 6 (amplitude) stored as 5; high, low;
    // attack 0, decay 64, hold 0, release 0, level 0, velocity 0.
    const uint8_t env[11] = {7, 0, 5, 200, 10, 0, 64, 0, 0, 0, 0};
    std::copy(env, env + 11, modules.begin() + 16);
    lead.insert(lead.end(), modules.begin(), modules.end());
    lead.push_back(1);  // one effect
    lead.push_back(5);  // multiband equalizer
    // Each effect carries 4096 parameter bytes, p0..p4095.
    Bytes eq(4096, 0);
    // The equalizer's first nine parameters start at 127; band3 and out override p3 and p8.
    for (int b = 0; b < 9; ++b) eq[b] = 127;
    eq[3] = 140;
    eq[8] = 100;
    lead.insert(lead.end(), eq.begin(), eq.end());
    // Sixteen controller lanes follow. Each holds a count of targets and five bytes per target:
    // the place it points to (0 for the module bytes, n for effect n), low, high, and a two-byte
    // offset with the low byte first. An empty lane is a single 0.
    for (int c = 0; c < 16; ++c) {
        if (c == 2) {
            lead.insert(lead.end(), {1, 0, 10, 20, 6, 0});  // module bytes, offset 6
        } else if (c == 15) {
            lead.push_back(8);  // one target per band gain p0..p7 of effect 1
            for (int b = 0; b < 8; ++b) lead.insert(lead.end(), {1, 100, 150, static_cast<uint8_t>(b), 0});
        } else {
            lead.push_back(0);
        }
    }
    expected.insert(expected.end(), lead.begin(), lead.end());

    // The bus strip has full volume, centre pan, the bus-only flag set and no channel.
    Bytes bus = stripHead(255, 128, 1, 0);
    bus.push_back(255);
    bus.resize(bus.size() + 16, 0);
    bus.push_back(1);
    bus.push_back(0);  // delay
    // The delay's named parameters land at p0 (wet) and p2 (time); dry at p3 keeps 255.
    Bytes delay(4096, 0);
    delay[0] = 90;   // wet
    delay[2] = 0;    // time
    delay[3] = 255;  // dry
    bus.insert(bus.end(), delay.begin(), delay.end());
    bus.insert(bus.end(), {1, 1, 0, 255, 0, 0});  // lane 0: effect 1, offset 0
    // The other fifteen lanes of the bus are empty.
    bus.resize(bus.size() + 15, 0);
    expected.insert(expected.end(), bus.begin(), bus.end());

    Bytes master = stripHead(180, 128, 0, 0);
    master.push_back(255);
    // As in the bus, sixteen zero bytes follow, then an effect count of 0 and sixteen empty lane
    // counts.
    master.resize(master.size() + 16 + 1 + 16, 0);
    expected.insert(expected.end(), master.begin(), master.end());

    // The size is compared first, so a length mismatch is reported plainly before the byte
    // comparison.
    EXPECT_EQ(song.patchBank.size(), expected.size());
    EXPECT_EQ(song.patchBank, expected);
}

TEST(SongCompiler, WrittenPatchBankReadsBackToTheSameBytes) {
    const char* source =
        "wavetable 3 harmonics 1 1/2 1/3\n"
        "instrument a\n channel 0\n module oscillator waveform=table3\n effect flanger\n lane 4 fx1.mix 0 9\nend\n"
        "bus b\n effect multiband-compressor all.ratio=100\nend\n";
    const CompiledSong song = compileSong(source);
    ASSERT_TRUE(song.ok()) << errorsOf(song);
    PatchBankRecords records;
    std::string error;
    // Round trip: reading must succeed and use up the whole block, and writing the records must
    // reproduce the block exactly.
    ASSERT_TRUE(readPatchBank(song.patchBank, records, error)) << error;
    EXPECT_TRUE(records.hasWavetables);
    EXPECT_EQ(records.ignoredTail, 0u);
    EXPECT_EQ(writePatchBank(records), song.patchBank);
    EXPECT_TRUE(checkPatchBank(records).empty());
    // Table 3: sin + sin(2x)/2 + sin(3x)/3 scaled to peak 127; it starts at 0 and is odd.
    EXPECT_EQ(records.wavetables[3][0], 0);
    EXPECT_EQ(records.wavetables[3][256], 0);
    EXPECT_EQ(records.wavetables[3][100], -records.wavetables[3][412]);
    EXPECT_EQ(records.wavetables[0][100], 0) << "undefined tables stay silent";
}

TEST(SongCompiler, NotesEndingAndStartingInOneTickReleaseFirst) {
    // Two C4 steps of a quarter beat from beat 4 (a grid at beat 1 of a pattern played at
    // 3): the first ends in the tick the second starts.
    const CompiledSong song = compileSong(
        "instrument a\n channel 0\nend\n"
        "pattern p 2\n steps 1/4 C4 xX at 1\nend\n"
        "track t\n channel 0\n play p at 3\nend\n");
    ASSERT_TRUE(song.ok()) << errorsOf(song);
    const CompiledTrack& t = song.tracks[0];
    // Beat 4 = tick 707 (706.73), 4.25 = 751 (750.90), 4.5 = 795 (795.07).
    Bytes times = {0xFF, 0x02, 198, 44, 0, 44};
    EXPECT_EQ(Bytes(t.notes.times.begin(), t.notes.times.begin() + 6), times);
    EXPECT_EQ(t.notes.values, (Bytes{60, 0, 0, 0}));
    // 'x' plays at velocity 127 and 'X' at 255.
    EXPECT_EQ(t.velocities, (Bytes{127, 0, 255, 0})) << "the off of the first note precedes the accent";
}

TEST(SongCompiler, ControllerRampsSendOnlyChangedValues) {
    // From tick 707 (beat 4) to 883 (beat 5: 883.41) 0..3: value round(3 (t - 707) / 176).
    const CompiledSong song =
        compileSong("instrument a\n channel 0\nend\ntrack t\n channel 0\n cc 7 4..5 0 3\nend\n");
    ASSERT_TRUE(song.ok()) << errorsOf(song);
    const LaneStreams& lane = song.tracks[0].controllers[7];
    // Changes where 3 k / 176 passes 0.5, 1.5, 2.5: k = 30 (0.511), 88 (1.5, half up), 147 (2.506).
    EXPECT_EQ(lane.values, (Bytes{0, 1, 1, 1}));
    // The deltas after the first are 30, 88 - 30 = 58 and 147 - 88 = 59. Each stored value is a
    // delta too: 0 at the start, then +1 at each change.
    EXPECT_EQ(Bytes(lane.times.begin(), lane.times.begin() + 6), (Bytes{0xFF, 0x02, 198, 30, 58, 59}));
}

// A source that must fail, the source line its error must name, and a piece of the message.
struct ErrorCase {
    const char* source;
    int line;
    const char* message;  // part of the error text
};

TEST(SongCompiler, ErrorsNameTheLine) {
    const ErrorCase cases[] = {
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n 4 130 1\nend\n", 6, "note 130 is above 127"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n 4 G#9 1\nend\n", 6, "note G#9 is above 127 (128)"},
        {"instrument a\n channel 0\n module osc waveform=saw\nend\n", 3, "unknown module kind 'osc'"},
        {"instrument a\n channel 0\n module oscillator colour=3\nend\n", 3, "oscillator has no parameter 'colour'"},
        {"instrument a\n channel 0\n effect reverb\nend\n", 3, "unknown effect type 'reverb'"},
        {"instrument a\n channel 0\n lane 0 modules.300 0 9\nend\n", 3, "outside the instrument's 256 module bytes"},
        {"instrument a\n channel 0\n effect delay\n lane 1 fx2.wet 0 9\nend\n", 4, "the strip has 1 effect(s)"},
        {"instrument a\n channel 0\n effect delay\n lane 1 fx1.p4096 0 9\nend\n", 4, "outside the effect's parameters p0..p4095"},
        {"instrument a\n channel 0\n module oscillator\n lane 1 m0.p16 0 9\nend\n", 4, "outside the module's parameters p1..p15"},
        {"instrument a\n channel 0\nend\nbus b\n lane 3 m0.amplitude 0 9\nend\n", 5, "buses and the master have no modules"},
        {"instrument a\n channel 0\n module oscillator\n lane 1 modules.16 0 9\nend\n", 4, "targets the kind byte"},
        {"instrument a\n channel 0\n lane 16 m0.p1 0 9\nend\n", 3, "controller lanes are 0..15"},
        {"instrument a\n channel 0\n envelope bend=25\nend\n", 3, "envelope bend range 25 is above 24"},
        {"wavetable 16 harmonics 1\ninstrument a\n channel 0\nend\n", 1, "wavetable index 16 is outside 0..15"},
        {"instrument a\n channel 0\n module oscillator waveform=table15\nend\n", 3, "a waveform plays tables 0..14"},
        {"instrument a\n channel 0\n module wavetable-sequence last=16\nend\n", 3, "wavetable index 16 is outside 0..15"},
        {"instrument a\n channel 0\n module w: wavetable-sequence\n lane 0 w.last 0 20\nend\n", 4,
         "wavetable index 20 is outside 0..15"},
        {"instrument a\n channel 0\n module w: wavetable-sequence\n lane 0 modules.2 0 20\nend\n", 4,
         "moves last of module 0 'w' (wavetable-sequence) to 20, above 15"},
        {"instrument a\n channel 0\n module o: oscillator\n module e: envelope target=o.amplitude\n"
         " module lfo target=e.module\nend\n",
         5, "drives module of module 1 'e' (envelope), which must stay within 0..15"},
        {"instrument a\n channel 0\n module oscillator\n module envelope decay=9\nend\n", 4,
         "envelope needs target=MODULE.PARAMETER"},
        {"instrument a\n channel 0\n module lfo module=16\nend\n", 3, "module index 16 is outside 0..15"},
        {"instrument a\n channel 0\n module oscillator\n module clipper target=m0.amplitude\nend\n", 4,
         "clipper is not a modulator"},
        {"instrument a\n channel 0\n module lfo target=nothing.cutoff\nend\n", 3, "'nothing' is none"},
        {"instrument a\n channel 0\nend\nbus b1\nend\nbus b2\nend\nbus b3\nend\nbus b4\nend\nbus b5\nend\n"
         "bus b6\nend\nbus b7\nend\nbus b8\nend\nbus b9\nend\nbus b10\nend\nbus b11\nend\nbus b12\nend\n"
         "bus b13\nend\nbus b14\nend\nbus b15\nend\nbus b16\nend\n",
         34, "more than 15 buses"},
        {"instrument a\n channel 0\n send nowhere 9\nend\n", 3, "send to 'nowhere', which is not a bus"},
        {"instrument a\n channel 0\n keys C5 C2\nend\n", 3, "covers no key"},
        {"instrument a\n volume 9\nend\n", 1, "instrument 'a' has no channel"},
        {"instrument a\n channel 128\nend\n", 2, "channel must be a number 0..127"},
        {"instrument a\n channel 0\n module oscillator\n module oscillator in=sideways\nend\n", 4,
         "in takes none, add, load, swap"},
        {"instrument a\n channel 0\n module x: oscillator\n module x: clipper\nend\n", 4, "label 'x' is already used"},
        {"instrument a\n channel 0\n", 1, "instrument 'a' has no 'end'"},
        {"instrument a\n channel 0\nend\ntrack t\n 4 C4 1\nend\n", 4, "track 't' has no channel"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n play nothing\nend\n", 6, "unknown pattern 'nothing'"},
        {"instrument a\n channel 0\nend\npattern p 1\n 0 C9 1\nend\ntrack t\n channel 0\n play p at 4 transpose +12\nend\n", 9,
         "transpose 12 takes note 120 (line 5) to 132, above 127"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n 4 C4 1 0\nend\n", 6, "velocity must be 1..255"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n bend 4 1.5\nend\n", 6, "bend value 1.5 is outside -1..1"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n cc 2 4..5 0 200\nend\n", 6, "controller value 200 is outside 0..127"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n cc 2 5..4 0 1\nend\n", 6, "the ramp ends before it starts"},
        {"instrument a\n channel 0\nend\ntrack t\n channel 0\n steps 1/4 C4 x..o\nend\n", 6, "step grids use x X - . |"},
        {"instrument a\n channel 0\nend\nsong fast\n", 4, "unknown statement 'song'"},
        {"track t\n channel 0\nend\n", 0, "the song has no instrument"},
        // Four unrelated nine-digit denominators: the second repetition's note end needs a
        // denominator near 10^36, times 624 past 2^126.
        {"instrument a\n channel 0\nend\npattern p 999999999/999999937\n 1/999999929 60 1/999999893\nend\n"
         "track t\n channel 0\n play p at 999999999/999999883 times 100000\nend\n",
         9, "the beat position of the note (line 5) needs a fraction beyond 128 bits"},
        // 6 notes x 100000 = 600000 from the first play; the second passes 1048576.
        {"instrument a\n channel 0\nend\npattern p 1/8\n 0 C4,D4,E4,F4,G4,A4 1/16\nend\n"
         "track t\n channel 0\n play p times 100000\n play p times 100000\nend\n",
         10, "the score holds more than 1048576 notes"},
        // Each one-beat ramp walks 177 or 178 ticks: 100000 of them pass 2^24.
        {"instrument a\n channel 0\nend\npattern p 1\n cc 0 0..1 0 127\nend\n"
         "track t\n channel 0\n play p times 100000\nend\n",
         9, "ramps cover more than 16777216 ticks in all"},
    };
    for (const ErrorCase& c : cases) {
        const CompiledSong song = compileSong(c.source);
        EXPECT_FALSE(song.ok()) << c.source;
        EXPECT_TRUE(song.patchBank.empty() && song.tracks.empty()) << "a failed compile produces nothing";
        bool found = false;
        for (const Diagnostic& d : song.diagnostics) {
            // Any one matching error counts; other diagnostics raised by the same source are
            // allowed.
            found = found || (d.error && d.line == c.line && d.message.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\ngot:\n" << errorsOf(song);
    }
}

TEST(SongCompiler, WarningsDoNotStopTheCompile) {
    const CompiledSong song = compileSong(
        "instrument a\n channel 0\n keys C4 C5\n module oscillator waveform=table2\nend\n"
        "track t\n channel 0\n 0 C4 1\n 8 C2 1\nend\n"
        "track u\n channel 9\n 8 C4 1\nend\n");
    // ok() holds even though warnings were raised.
    ASSERT_TRUE(song.ok()) << errorsOf(song);
    const std::string text = errorsOf(song);
    EXPECT_NE(text.find("song:4: warning: instrument 'a' module 0 (oscillator) plays wavetable 2, which is not defined"),
              std::string::npos)
        << text;
    // Every frame is rendered before it is queued, so a note at beat 0 is heard.
    EXPECT_EQ(text.find("song:8:"), std::string::npos) << text;
    EXPECT_NE(text.find("song:9: warning: note 36 is outside the key range"), std::string::npos) << text;
    EXPECT_NE(text.find("song:11: warning: track 'u' plays on channel 9, which no instrument listens to"),
              std::string::npos)
        << text;
}

TEST(SongCompiler, ScoreOnlySourcesRejectStrips) {
    CompileOptions options;
    options.scoreOnly = true;
    // With scoreOnly, a track on its own compiles to lanes and gives no patch bank.
    const CompiledSong score = compileSong("track t\n channel 4\n 4 C4 1\nend\n", options);
    ASSERT_TRUE(score.ok()) << errorsOf(score);
    EXPECT_TRUE(score.patchBank.empty());
    EXPECT_EQ(score.tracks.size(), 1u);
    // Any instrument strip makes a score-only compile fail.
    const CompiledSong strips = compileSong("instrument a\n channel 0\nend\n", options);
    EXPECT_FALSE(strips.ok());
}

// A raw block, a name for it, and a piece of the error readPatchBank must give.
struct RawBankCase {
    const char* name;
    Bytes block;
    const char* message;
};

TEST(PatchBankLayout, TruncatedBlocksAreRejectedWithTheirPlace) {
    Bytes full = compileSong("instrument a\n channel 0\n effect delay\nend\n").patchBank;
    ASSERT_FALSE(full.empty());
    auto cut = [&](size_t n) { return Bytes(full.begin(), full.begin() + static_cast<long>(n)); };
    // With the layout above, the instrument's module bytes span 32..287 and its delay's parameters
    // start at 290, so cuts at 100 and 300 fall in each. Forty bytes from the end lies just before
    // the 38-byte master, inside the instrument's lanes.
    const RawBankCase cases[] = {
        {"empty", {}, "must start with \"MZ\""},
        {"wrong magic", {'M', 'X', 0, 0}, "must start with \"MZ\""},
        {"no master", {'M', 'Z', 0, 0}, "master (starting at byte 4): the block ends inside its header"},
        {"inside the modules", cut(100), "instrument 0 (starting at byte 4): the block ends inside its module bytes"},
        {"inside the effect", cut(300), "instrument 0 (starting at byte 4): the block ends inside its effects"},
        {"inside the lanes", cut(full.size() - 40), "the block ends inside its controller lanes"},
    };
    for (const RawBankCase& c : cases) {
        PatchBankRecords records;
        std::string error;
        EXPECT_FALSE(readPatchBank(c.block, records, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PatchBankCheck, RawBlocksAreCheckedLikeSources) {
    Bytes block =
        compileSong("instrument a\n channel 0\n module o: oscillator\n module lfo target=o.pan\n lane 0 m1.rate 0 9\nend\n")
            .patchBank;
    PatchBankRecords records;
    std::string error;
    ASSERT_TRUE(readPatchBank(block, records, error)) << error;
    // These three edits put in values the compiler would refuse: a bend range above 24, a
    // modulator target above 15, and a lane offset past the module bytes.
    records.instruments[0].envelope[EnvBendRange] = 30;
    records.instruments[0].modules[17] = 20;          // lfo target module
    records.instruments[0].lanes[0][0].offset = 256;  // past the module bytes
    // All three problems must appear in the result of a single check.
    const std::vector<Diagnostic> found = checkPatchBank(records);
    std::string text;
    for (const Diagnostic& d : found) text += formatDiagnostic("bank", d) + "\n";
    EXPECT_NE(text.find("bank: error: instrument 0: envelope bend range 30 is above 24"), std::string::npos) << text;
    EXPECT_NE(text.find("bank: error: instrument 0 module 1 (lfo): module = 20 is above 15"), std::string::npos) << text;
    EXPECT_NE(text.find("bank: error: instrument 0 lane 0 targets module byte 256, outside 0..255"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace vantrel::song
