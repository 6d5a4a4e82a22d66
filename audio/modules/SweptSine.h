#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;

// swept sine (kind 3): signal += a sine gliding from the voice's pitch to a fixed
// frequency over the sweep time (a drum's pitch drop).
struct SweptSineState {
    double phase;  // radians, never wrapped
};

void runSweptSine(SynthContext& context, const Voice& voice, const uint8_t* record,
                  SweptSineState& state, Stereo& signal);

}  // namespace vantrel
