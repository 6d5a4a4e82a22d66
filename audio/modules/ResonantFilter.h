#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;

// resonant filter (kind 2): per channel x -> two-stage low-pass with feedback (or x minus
// it), its cutoff swept start -> peak -> sustain over the voice's attack and decay.
struct ResonantFilterState {
    double s0[2];  // first stage, left and right
    double s1[2];  // second stage
};

void runResonantFilter(SynthContext& context, const Voice& voice, const uint8_t* record,
                       ResonantFilterState& state, Stereo& signal);

}  // namespace vantrel
