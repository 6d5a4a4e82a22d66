#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;

// oscillator (kind 1): a panned waveform at the voice's pitch, combined into the signal
// (add, subtract, multiply, bit-combine or replace).
struct OscillatorState {
    double phase;  // radians, 0..2π
};

void initOscillator(SynthContext& context, const uint8_t* record, OscillatorState& state);
void runOscillator(SynthContext& context, const Voice& voice, const uint8_t* record,
                   OscillatorState& state, Stereo& signal);

}  // namespace vantrel
