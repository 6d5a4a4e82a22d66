/*
 * Encodes sorted events into a lane's two streams. Times go through writeDelta so that the running
 * sum hits each event's tick + 1 and finally LaneEndTick. Values are stored as differences from
 * the previous event's value, starting from zero and wrapping modulo the value width. A lane with
 * no events keeps both streams empty, and note velocities go to their own stream.
 */
#include "tools/song/ScoreLanes.h"

namespace vantrel::song {

namespace {

// Writes the times stream for events at the given (sorted) ticks.
template <typename Event>
void writeTimes(const std::vector<Event>& events, std::vector<uint8_t>& times) {
    // With events at ticks 0 and 5, the deltas written are 1, 5 and LaneEndTick - 6.
    uint32_t sum = 0;  // D: ticks covered by the deltas written so far
    for (const Event& e : events) {
        const uint32_t due = e.tick + 1;
        writeDelta(times, due - sum);
        sum = due;
    }
    writeDelta(times, LaneEndTick - sum);
}

}  // namespace

void writeDelta(std::vector<uint8_t>& out, uint32_t ticks) {
    // For 600 ticks, pairs is 2, so the bytes are FF 02 (510) and then 90. More than 255 pairs are
    // split across several FF b pairs, and 0 ticks is the single byte 0.
    uint32_t pairs = ticks / 255;
    while (pairs > 0) {
        const uint32_t b = pairs < 255 ? pairs : 255;
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(b));
        pairs -= b;
    }
    out.push_back(static_cast<uint8_t>(ticks % 255));
}

void writeNoteLane(const std::vector<NoteEvent>& events, LaneStreams& lane, std::vector<uint8_t>& velocities) {
    lane = {};
    velocities.clear();
    if (events.empty()) return;
    writeTimes(events, lane.times);
    uint8_t running = 0;
    for (const NoteEvent& e : events) {
        // Wrapping is intended: a note going from 60 to 48 is stored as 244.
        lane.values.push_back(static_cast<uint8_t>(e.note - running));  // mod 256
        running = e.note;
        velocities.push_back(e.velocity);
    }
}

void writeBendLane(const std::vector<ValueEvent>& events, LaneStreams& lane) {
    lane = {};
    if (events.empty()) return;
    writeTimes(events, lane.times);
    uint16_t running = 0;
    for (const ValueEvent& e : events) {
        // Each bend delta takes two bytes, low byte first; from the start, 8192 is stored as 00
        // 20.
        const uint16_t delta = static_cast<uint16_t>(e.value - running);  // mod 65536
        lane.values.push_back(static_cast<uint8_t>(delta));
        lane.values.push_back(static_cast<uint8_t>(delta >> 8));
        running = static_cast<uint16_t>(e.value);
    }
}

void writeControllerLane(const std::vector<ValueEvent>& events, LaneStreams& lane) {
    lane = {};
    if (events.empty()) return;
    writeTimes(events, lane.times);
    uint8_t running = 0;
    for (const ValueEvent& e : events) {
        // Controller values fit a byte, so the deltas wrap modulo 256 like note deltas.
        lane.values.push_back(static_cast<uint8_t>(e.value - running));
        running = static_cast<uint8_t>(e.value);
    }
}

}  // namespace vantrel::song
