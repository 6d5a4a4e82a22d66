#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;

// sample player (kind 10): signal += the sound bank's recorded wave for the voice's note,
// resampled by linear interpolation, looped when the region has a loop, panned.
struct SamplePlayerState {
    const float* samples;  // null: this voice's key has no sound
    uint32_t frameCount;
    uint32_t loopLength;   // frames; 0 without a loop
    uint32_t loopEnd;
    bool stereo;
    double pitchRatio;     // source frames per output frame at the written pitch
    double position;       // frames
};

void initSamplePlayer(SynthContext& context, const Voice& voice, const uint8_t* record,
                      SamplePlayerState& state);
void runSamplePlayer(SynthContext& context, const Voice& voice, const uint8_t* record,
                     SamplePlayerState& state, Stereo& signal);

}  // namespace vantrel
