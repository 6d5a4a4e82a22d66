/*
 * Tests dispatchMessage by building patch banks with PatchBankBuilder and parsing them into
 * MixerStrips. Each test sends messages as channel, status and two data bytes, then inspects voice
 * states, pitch bend and parameter bytes. Status values follow MIDI: 0x90 note-on, 0x80 note-off,
 * 0xB0 controller, 0xE0 pitch bend, with the channel passed separately. The last test covers
 * wrapToByte, which turns computed parameter values into bytes.
 */
#include <gtest/gtest.h>

#include "SynthFixtures.h"
#include "audio/MixerStrip.h"
#include "audio/PatchBank.h"

namespace vantrel {
namespace {

using testing::PatchBankBuilder;

// Strips parsed from a built block, with a context to deliver messages through.
struct Strips {
    SynthContext context;
    MixerStrips strips;

    // parsePatchBank returns a negative value on failure. The EXPECT reports error.text but does
    // not stop the test, so later checks then run on whatever the strips hold.
    explicit Strips(const PatchBankBuilder& builder) {
        const auto bytes = builder.build();
        PatchBankError error;
        EXPECT_GE(parsePatchBank(bytes.data(), static_cast<uint32_t>(bytes.size()), strips, context.Wavetables, error), 0)
            << error.text;
    }
    void send(int channel, int status, int data1, int data2) {
        dispatchMessage(context, strips, {channel, status, data1, data2});
    }
    // instruments[instrument] is not range-checked; callers pass only indices the builder created.
    VoiceBank& bank(int instrument) { return *strips.instruments[instrument]->voiceBank; }
    int held(int instrument) {
        int n = 0;
        for (const Voice& v : bank(instrument).voices) n += v.state == VoiceHeld;
        return n;
    }
    int released(int instrument) {
        int n = 0;
        for (const Voice& v : bank(instrument).voices) n += v.state == VoiceReleased;
        return n;
    }
};

// Instrument 0 has no key range and takes every note on the channel; instrument 1 takes only notes
// 60 through 64.
PatchBankBuilder twoInstrumentsOnChannel(int channel) {
    PatchBankBuilder b;
    b.instruments.resize(2);
    for (auto& s : b.instruments) s.channel = static_cast<uint8_t>(channel);
    b.instruments[1].keyRange = true;
    b.instruments[1].keyLow = 60;
    b.instruments[1].keyHigh = 64;
    return b;
}

// Notes are never released, so the held counts add up across rows. Note 65 plays only on
// instrument 0, raising it from 2 to 3 while instrument 1 stays at 1.
TEST(Dispatch, NotesReachEveryStripOfTheirChannelWithinItsKeyRange) {
    Strips s(twoInstrumentsOnChannel(2));
    struct Row {
        int channel, note;
        int held0, held1;
        const char* why;
    } rows[] = {
        {2, 62, 1, 1, "inside both ranges: both instruments play"},
        {2, 59, 2, 1, "below the key range: only the full-range instrument"},
        {2, 65, 3, 1, "above the key range"},
        {2, 64, 4, 2, "the key range is inclusive"},
        {5, 62, 4, 2, "a channel no strip uses is ignored"},
    };
    for (const Row& r : rows) {
        s.send(r.channel, 0x90, r.note, 100);
        EXPECT_EQ(s.held(0), r.held0) << r.why;
        EXPECT_EQ(s.held(1), r.held1) << r.why;
    }
}

// Notes 61 and 62 both fall in instrument 1's range, so each release applies to both instruments.
// A note-off releases regardless of its velocity of 64.
TEST(Dispatch, VelocityZeroAndNoteOffRelease) {
    Strips s(twoInstrumentsOnChannel(0));
    s.send(0, 0x90, 61, 100);
    s.send(0, 0x90, 62, 100);
    s.send(0, 0x90, 61, 0);  // a note-on with velocity 0 is a note-off
    EXPECT_EQ(s.held(0), 1);
    EXPECT_EQ(s.released(0), 1);
    s.send(0, 0x80, 62, 64);
    EXPECT_EQ(s.released(0), 2);
    EXPECT_EQ(s.released(1), 2);
}

// Note 30 lies below instrument 1's range and sounds only on instrument 0. Controllers 123 and 126
// must release everything: two voices on instrument 0, one on instrument 1.
TEST(Dispatch, AllNotesOffControllersReleaseRegardlessOfKeyRange) {
    for (int controller : {123, 126}) {
        Strips s(twoInstrumentsOnChannel(0));
        s.send(0, 0x90, 62, 100);
        s.send(0, 0x90, 30, 100);
        s.send(0, 0xB0, controller, 0);
        EXPECT_EQ(s.held(0) + s.held(1), 0) << controller;
        EXPECT_EQ(s.released(0), 2) << controller;
        EXPECT_EQ(s.released(1), 1) << controller;
    }
}

// The value is lsb + 128 x msb and bend = value/8192 - 1. For example lsb 0 and msb 128 give
// 16384, hence 1.0. The msb is not masked to seven bits.
TEST(Dispatch, PitchBendMapsToMinusOneToOne) {
    Strips s(twoInstrumentsOnChannel(0));
    struct Row {
        int lsb, msb;
        double bend;
        const char* why;
    } rows[] = {
        {0, 0, -1.0, "v = 0 is a full bend down"},
        {0, 64, 0.0, "v = 8192 is no bend"},
        {127, 127, 0.9998779296875, "16383 is 1 - 1/8192"},
        {0, 128, 1.0, "16384 is a full bend up"},
        {127, 255, 2.9998779296875, "the high byte keeps 8 bits: 32767 is 3 - 1/8192, beyond 1"},
    };
    for (const Row& r : rows) {
        s.send(0, 0xE0, r.lsb, r.msb);
        EXPECT_DOUBLE_EQ(s.bank(0).bend, r.bend) << r.why;
        EXPECT_DOUBLE_EQ(s.bank(1).bend, r.bend) << r.why;
    }
}

// Each lane is controller, target (0 for the module bytes, 1 for effect 1), min, max and byte
// index. A controller value v sets min + (max - min) x v/127, rounded. Both lanes on controller 3
// move with one message. Bytes keep their values across rows.
TEST(Dispatch, ControllerLanesSetTheirTargetsBetweenMinAndMax) {
    PatchBankBuilder b;
    b.instruments.resize(1);
    b.instruments[0].channel = 1;
    b.instruments[0].effects.push_back({0, {}});
    // Lane 3 drives module byte 17 (module 1, p1) from 10 to 250 and effect 1's p2
    // from 200 down to 0; lane 15 drives module byte 255 between 0 and 3.
    b.instruments[0].lanes = {{3, 0, 10, 250, 17}, {3, 1, 200, 0, 2}, {15, 0, 0, 3, 255}};
    b.master.channel = 1;
    Strips s(b);
    // Raw pointers into the parsed strips, read back after each message.
    uint8_t* modules = s.bank(0).moduleBytes;
    uint8_t* effect = s.strips.instruments[0]->effects[0]->parameters;
    struct Row {
        int controller, value;
        int module17, effect2, module255;
        const char* why;
    } rows[] = {
        {3, 127, 250, 0, 0, "127 sets every target to its max"},
        {3, 0, 10, 200, 0, "0 sets every target to its min"},
        // 10 + 240 x 64/127 = 130.94..., 200 x 63/127 = 99.21...
        {3, 64, 131, 99, 0, "between: rounded to the nearest integer"},
        {15, 127, 131, 99, 3, "lane 15 is the last lane"},
        {15, 42, 131, 99, 1, "3 x 42/127 = 0.99 rounds to 1"},
        {16, 127, 131, 99, 1, "controller 16 has no lane"},
        {40, 0, 131, 99, 1, "nor has any higher controller"},
    };
    for (const Row& r : rows) {
        s.send(1, 0xB0, r.controller, r.value);
        EXPECT_EQ(modules[17], r.module17) << r.why;
        EXPECT_EQ(effect[2], r.effect2) << r.why;
        EXPECT_EQ(modules[255], r.module255) << r.why;
    }
}

// Values beyond 255 (controller values above 127 give x > 1) keep their low 8 bits.
TEST(Dispatch, LaneValuesKeepTheLowByte) {
    PatchBankBuilder b;
    b.instruments.resize(1);
    b.instruments[0].lanes = {{0, 0, 0, 127, 0}, {1, 0, 0, 255, 1}, {2, 0, 200, 0, 2}};
    Strips s(b);
    uint8_t* modules = s.bank(0).moduleBytes;
    struct Row {
        int controller, value, byte, expected;
        const char* why;
    } rows[] = {
        {0, 1, 0, 1, "127 x 1/127 is exactly 1"},
        {1, 254, 1, 510 - 256, "x = 2: 255 x 2 = 510 keeps its low byte"},
        {1, 255, 1, 0, "255 x 255/127 = 512.01 rounds to 512, low byte 0"},
        {2, 255, 2, 256 - 202, "200 (1 - 255/127) = -201.6 rounds to -202, low byte 54"},
    };
    for (const Row& r : rows) {
        s.send(0, 0xB0, r.controller, r.value);
        EXPECT_EQ(modules[r.byte], r.expected) << r.why;
    }
}

// Rounds to the nearest integer with exact ties going to the even one, then keeps the value modulo
// 256. Values so large that they are multiples of 256, and NaN, give 0. The 2.5000001 row shows
// that only an exact tie goes to even.
TEST(Dispatch, ParameterBytesRoundHalfToEvenAndWrap) {
    struct Row {
        double value;
        int expected;
        const char* why;
    } rows[] = {
        {2.5, 2, "a tie goes to the even neighbour"},
        {3.5, 4, "a tie goes to the even neighbour"},
        {2.5000001, 3, "above the tie"},
        {-1.0, 255, "negative values wrap"},
        {263.0, 7, "the low 8 bits are kept"},
        {1e300, 0, "huge values are a multiple of 256"},
        {std::nan(""), 0, "a runaway value gives 0"},
    };
    for (const Row& r : rows) EXPECT_EQ(wrapToByte(r.value), r.expected) << r.why;
}

}  // namespace
}  // namespace vantrel
