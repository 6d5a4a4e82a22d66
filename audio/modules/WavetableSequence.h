#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;

// wavetable sequence (kind 12): signal += the patch bank's wavetables p1, p1 + 1, ... played
// one table sample per output sample, then table p2 repeated, panned.
struct WavetableSequenceState {
    int32_t counter;  // samples played
};

void runWavetableSequence(SynthContext& context, const uint8_t* record,
                          WavetableSequenceState& state, Stereo& signal);

}  // namespace vantrel
