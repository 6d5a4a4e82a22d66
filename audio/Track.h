#pragma once
#include <cstdint>

#include "audio/ChannelMessage.h"
#include "audio/SongData.h"

namespace vantrel {

// Lanes of one channel's score, read front to back. A lane fires its events when its
// countdown of ticks runs out; its value stream absent means the lane is inactive.
struct NoteLane {
    int32_t countdown = 0;
    const uint8_t* times = nullptr;
    const uint8_t* notes = nullptr;       // note deltas, added to the running note
    const uint8_t* velocities = nullptr;  // 0 = note off
};

struct PitchBendLane {
    int32_t countdown = 0;
    const uint8_t* times = nullptr;
    const uint8_t* values = nullptr;  // u16 little-endian deltas
};

struct ControllerLane {
    int32_t countdown = 0;
    const uint8_t* times = nullptr;
    const uint8_t* values = nullptr;  // byte deltas
    uint8_t running = 0;
};

struct Track {
    uint8_t channel = 0;
    NoteLane noteLane;
    PitchBendLane pitchBendLane;
    ControllerLane controllerLanes[16];
    uint16_t runningBend = 0;
    uint8_t runningNote = 0;
};

// A track at the start of the song.
Track makeTrack(const TrackData& data);

// The delta-time code: each 0xFF adds 255 x the byte after it, then one final byte
// (below 0xFF) is added. 0x05 = 5, 0xFF 0x01 0x2D = 300, 0xFF 0x02 0x00 = 510.
int32_t readDelta(const uint8_t*& times);

// Receives the messages a track emits.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void receive(const ChannelMessage& message) = 0;
};

// Advances the tracks by one tick, sending the events due in it in stream order: for each
// track its note lane, its pitch-bend lane, then controller lanes 0..15.
void advanceTracks(Track* tracks, int count, MessageSink& sink);

}  // namespace vantrel
