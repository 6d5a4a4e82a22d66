#pragma once
#include <cstdint>

namespace vantrel {

// One score lane: a stream of delta times and its value stream. A lane whose value
// stream is null is inactive. Pitch-bend values are 16-bit little-endian deltas; note
// and controller values are byte deltas.
struct ScoreLane {
    const uint8_t* times = nullptr;
    const uint8_t* values = nullptr;
};

// One channel's score.
struct TrackData {
    uint8_t channel = 0;
    ScoreLane notes;                      // values: note deltas
    const uint8_t* velocities = nullptr;  // one per note event, 0 = note off
    ScoreLane pitchBend;
    ScoreLane controllers[16];
};

// A whole song as embedded in the executable: the score and the patch bank block.
struct SongData {
    const uint8_t* patchBank = nullptr;
    uint32_t patchBankSize = 0;
    const TrackData* tracks = nullptr;
    int trackCount = 0;
};

}  // namespace vantrel
