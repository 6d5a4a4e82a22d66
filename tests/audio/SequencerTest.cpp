/*
 * Tests the sequencer, which advanceTracks drives one tick at a time over a Track that makeTrack
 * builds from a TrackData. A Recorder sink stamps each ChannelMessage with the current tick. Each
 * lane pairs a times stream of readDelta codes with a value stream whose bytes are added to a
 * running value. The tests cover delta decoding, the tick an event falls in, the order of lanes
 * within one tick, wraparound of the running values, and the silence after a lane's closing delta.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SynthFixtures.h"
#include "audio/Track.h"

namespace vantrel {
namespace {

using testing::pushDelta;
using testing::timesFor;

// tick is set by run before each advance, so receive stamps every message with the tick that
// produced it.
struct Recorder : MessageSink {
    struct Event {
        int tick;
        ChannelMessage message;
    };
    std::vector<Event> events;
    int tick = 0;
    void receive(const ChannelMessage& m) override { events.push_back({tick, m}); }
};

// Runs one track for ticks 0 to ticks - 1 and returns every message in arrival order.
Recorder run(TrackData data, int ticks) {
    Track track = makeTrack(data);
    Recorder recorder;
    for (recorder.tick = 0; recorder.tick < ticks; ++recorder.tick) advanceTracks(&track, 1, recorder);
    return recorder;
}

// A byte below 0xFF ends the code; 0xFF followed by b adds 255 × b, even when b is itself 0xFF:
// 0xFF 0xFF 0x01 gives 255 × 255 + 1 = 65026.
TEST(Sequencer, ReadDeltaDecodesItsExamples) {
    struct Row {
        std::vector<uint8_t> bytes;
        int expected;
        int consumed;
        const char* why;
    } rows[] = {
        {{0x05}, 5, 1, "one byte below 0xFF"},
        {{0x00}, 0, 1, "zero"},
        {{0xFE}, 254, 1, "largest single byte"},
        {{0xFF, 0x01, 0x2D}, 300, 3, "255 + 45"},
        {{0xFF, 0x02, 0x00}, 510, 3, "the final byte may be 0"},
        {{0xFF, 0x00, 0x07}, 7, 3, "0xFF 0x00 adds nothing"},
        {{0xFF, 0xFF, 0x01}, 65026, 3, "the byte after 0xFF is a count even when it is 0xFF"},
        {{0xFF, 0x01, 0xFF, 0x01, 0x05}, 515, 5, "several pairs add up"},
    };
    for (const Row& r : rows) {
        const uint8_t* p = r.bytes.data();
        EXPECT_EQ(readDelta(p), r.expected) << r.why;
        // readDelta advances the pointer past exactly the bytes it consumed.
        EXPECT_EQ(p - r.bytes.data(), r.consumed) << r.why;
    }
}

// With D_k the sum of the first k deltas, event k lands in tick D_k - 1, and a sum of 0 lands in
// tick 0: deltas {5, 3} sum to 5 and 8, giving ticks 4 and 7.
TEST(Sequencer, EventsFallInTheTickBeforeTheirDeltaSum) {
    struct Row {
        std::vector<int> deltas;
        std::vector<int> ticks;
        const char* why;
    } rows[] = {
        {{0}, {0}, "first delta 0 fires in tick 0"},
        {{1}, {0}, "first delta 1 fires in tick 0 too"},
        {{2}, {1}, "first delta 2 fires in tick 1"},
        {{5, 3}, {4, 7}, "event k falls in tick D_k - 1"},
        {{0, 0, 2}, {0, 0, 1}, "delta 0 puts two events in one tick"},
        {{300, 1}, {299, 300}, "long deltas use the 0xFF code"},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> times;
        int sum = 0;
        for (int d : r.deltas) {
            pushDelta(times, d);
            sum += d;
        }
        // As in timesFor, the closing delta brings the sum to 2^24 so the lane goes quiet.
        pushDelta(times, (1 << 24) - sum);
        const std::vector<uint8_t> notes(r.deltas.size(), 1), velocities(r.deltas.size(), 100);
        TrackData data;
        data.notes = {times.data(), notes.data()};
        data.velocities = velocities.data();
        // 400 ticks covers the latest expected tick, 300.
        const Recorder rec = run(data, 400);
        ASSERT_EQ(rec.events.size(), r.ticks.size()) << r.why;
        for (size_t i = 0; i < r.ticks.size(); ++i) EXPECT_EQ(rec.events[i].tick, r.ticks[i]) << r.why;
    }
}

// Deltas 3, 0, 0, 4 sum to 3, 3, 3, 7, giving ticks 2, 2, 2, 6.
TEST(Sequencer, NoteLaneSendsRunningNotesAndVelocitiesInStreamOrder) {
    const auto times = timesFor({3, 0, 0, 4});
    // Running note: 60, 64, 67 (same tick, in order), then 60 with velocity 0 (note off).
    const uint8_t notes[] = {60, 4, 3, static_cast<uint8_t>(-7)};
    const uint8_t velocities[] = {100, 90, 80, 0};
    TrackData data;
    data.channel = 9;
    data.notes = {times.data(), notes};
    data.velocities = velocities;
    const Recorder rec = run(data, 10);
    struct Expected {
        int tick, note, velocity;
    } expected[] = {{2, 60, 100}, {2, 64, 90}, {2, 67, 80}, {6, 60, 0}};
    ASSERT_EQ(rec.events.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.events[i].tick, expected[i].tick);
        EXPECT_EQ(rec.events[i].message.channel, 9);
        // A zero velocity still goes out as status 0x90; the channel travels in its own field.
        EXPECT_EQ(rec.events[i].message.status, 0x90);
        EXPECT_EQ(rec.events[i].message.data1, expected[i].note);
        EXPECT_EQ(rec.events[i].message.data2, expected[i].velocity);
    }
}

TEST(Sequencer, RunningNoteWrapsModulo256) {
    const auto times = timesFor({1, 1});
    const uint8_t notes[] = {250, 10};  // 250, then (250 + 10) mod 256 = 4
    const uint8_t velocities[] = {1, 1};
    TrackData data;
    data.notes = {times.data(), notes};
    data.velocities = velocities;
    const Recorder rec = run(data, 3);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].message.data1, 250);
    EXPECT_EQ(rec.events[1].message.data1, 4);
}

// Value pairs are little-endian 16-bit deltas added to a 16-bit running value. data1 takes its low
// 7 bits and data2 keeps 8 bits of value >> 7: 16384 + 65535 wraps to 16383, which gives 127 and
// 127.
TEST(Sequencer, PitchBendLaneSplitsTheRunningValue) {
    const auto times = timesFor({1, 1, 1, 1});
    // Running values: 8192, 16384, 16383, then 65535 (data2 keeps 8 bits of 511).
    const uint16_t deltas[] = {8192, 8192, 65535, 49152};
    uint8_t values[8];
    for (int i = 0; i < 4; ++i) {
        values[2 * i] = deltas[i] & 0xFF;
        values[2 * i + 1] = deltas[i] >> 8;
    }
    TrackData data;
    data.channel = 3;
    data.pitchBend = {times.data(), values};
    const Recorder rec = run(data, 5);
    struct Expected {
        int lsb, msb;
    } expected[] = {{0, 64}, {0, 128}, {127, 127}, {127, 255}};
    ASSERT_EQ(rec.events.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.events[i].message.status, 0xE0);
        EXPECT_EQ(rec.events[i].message.data1, expected[i].lsb) << i;
        EXPECT_EQ(rec.events[i].message.data2, expected[i].msb) << i;
    }
}

// Within a tick, notes come first, then bend, then controllers by ascending index, even though
// controller 9 is set before 2.
TEST(Sequencer, LanesOfOneTickArriveNotesThenBendThenControllersInOrder) {
    const auto t = timesFor({1});
    const uint8_t note[] = {60}, velocity[] = {1}, bend[] = {0, 32}, c2[] = {7}, c9[] = {9};
    TrackData data;
    data.notes = {t.data(), note};
    data.velocities = velocity;
    data.pitchBend = {t.data(), bend};
    data.controllers[9] = {t.data(), c9};
    data.controllers[2] = {t.data(), c2};
    // A controller with times but no values sends nothing.
    data.controllers[5] = {t.data(), nullptr};  // no values: inactive
    const Recorder rec = run(data, 2);
    ASSERT_EQ(rec.events.size(), 4u);
    EXPECT_EQ(rec.events[0].message.status, 0x90);
    EXPECT_EQ(rec.events[1].message.status, 0xE0);
    EXPECT_EQ(rec.events[2].message.status, 0xB0);
    EXPECT_EQ(rec.events[2].message.data1, 2);
    EXPECT_EQ(rec.events[2].message.data2, 7);
    EXPECT_EQ(rec.events[3].message.data1, 9);
}

// 127 + 0x81 = 256 wraps to 0, then 0 + 0x80 = 128; deltas 2, 2, 2 put them in ticks 1, 3 and 5.
TEST(Sequencer, ControllerValuesAccumulateModulo256) {
    const auto times = timesFor({2, 2, 2});
    const uint8_t values[] = {127, 0x81, 0x80};  // 127, 0, 128
    TrackData data;
    data.controllers[4] = {times.data(), values};
    const Recorder rec = run(data, 8);
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0].message.data2, 127);
    EXPECT_EQ(rec.events[1].message.data2, 0);
    EXPECT_EQ(rec.events[2].message.data2, 128);
}

// The closing delta leaves the lane silent: after its last event nothing more is read
// (the streams here end exactly where the lane's data ends).
TEST(Sequencer, LaneGoesSilentAfterItsClosingDelta) {
    // Deltas 1 and 3 sum to 1 and 4, so the events land in ticks 0 and 3.
    const auto times = timesFor({1, 3});
    const uint8_t notes[] = {60, 0}, velocities[] = {1, 0};
    TrackData data;
    data.notes = {times.data(), notes};
    data.velocities = velocities;
    // 100,000 ticks runs far past the last event, and the test expects nothing more.
    const Recorder rec = run(data, 100000);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1].tick, 3);
}

}  // namespace
}  // namespace vantrel
