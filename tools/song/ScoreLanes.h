#pragma once
// One track's score as the sequencer reads it: per lane a stream of delta times and a
// stream of value deltas. A lane without events has empty streams (inactive).
#include <array>
#include <cstdint>
#include <vector>

namespace vantrel::song {

// Every lane's times end with one more delta that brings the lane's sum to 2^24 ticks,
// so the lane stays silent for the rest of the song and reads nothing further.
constexpr uint32_t LaneEndTick = 1u << 24;

struct LaneStreams {
    std::vector<uint8_t> times;
    std::vector<uint8_t> values;  // note / controller: bytes; pitch bend: u16 little-endian
    bool active() const { return !values.empty(); }
};

struct CompiledTrack {
    uint8_t channel = 0;
    LaneStreams notes;
    std::vector<uint8_t> velocities;  // one per note event, 0 = note off
    LaneStreams pitchBend;
    std::array<LaneStreams, 16> controllers;
};

// Events handed to the lane writers, sorted by tick (the order within a tick is kept).
struct NoteEvent {
    uint32_t tick = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;  // 0 = note off
};

struct ValueEvent {
    uint32_t tick = 0;
    uint32_t value = 0;  // bend 0..16383 (16384 is a full bend up); controller 0..127
};

// The delta-time code: each 0xFF byte is followed by b and adds 255 * b; a last byte
// below 0xFF adds itself.
void writeDelta(std::vector<uint8_t>& out, uint32_t ticks);

// An event at tick T is delivered in tick D - 1, where D is the sum of the deltas read
// so far: the first delta is T + 1, then the distance between events, then the rest of
// the way to LaneEndTick.
void writeNoteLane(const std::vector<NoteEvent>& events, LaneStreams& lane, std::vector<uint8_t>& velocities);
void writeBendLane(const std::vector<ValueEvent>& events, LaneStreams& lane);
void writeControllerLane(const std::vector<ValueEvent>& events, LaneStreams& lane);

}  // namespace vantrel::song
